#pragma once

#include "workspace/ImageView.h"

#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class CutOutObject;
class FilterScene;
class GmTool;
class QCursor;
class QGraphicsPixmapItem;

/// The canvas of the composition: the page of the view tabs "2. Compose Picture" and
/// "3. Add Effects". Its scene (a FilterScene) holds every composition item with the scene
/// origin at the centre of the canvas: the cut-out object's item (z 100) and the view's own
/// generated-image item (z 100, shown on "3. Add Effects" only), plus what the composition tools
/// add (background, shadow, logo, handles).
///
/// Whenever the document model's output image changes the view takes the blend image's cropped
/// pixmap and announces it (`imageUpdated`, which feeds the cut-out object), returns to 100 %,
/// and, when the pixmap is null (the image was closed), announces `imageClosed`, which resets the
/// composition document and the composition tools. Every zoom operation ends with `zoomedTo`
/// (the new scale), which keeps the handles at their screen size. Mouse events go to the current
/// tool: the composition pan and zoom tools and canvas brushes (CanvasBrush) take them, with any
/// other tool the scene's items get them.
///
/// The view creates and owns its scene, the cut-out object and the generated-image item; it is
/// created without parent (the main window places it). GUI thread only.
class GlimWidget : public QGraphicsView
{
    Q_OBJECT

public:
    /// The view grows the canvas by this factor before deciding whether it still fits.
    static constexpr qreal canvasMarginFactor = 1.1;
    /// Fit Screen never zooms in beyond this scale.
    static constexpr qreal maximumFitZoom = 2.5;

    GlimWidget();
    ~GlimWidget() override;

    /// The cut-out on the canvas (owned by the view).
    CutOutObject *cutOutObject() const { return cutOut; }

signals:
    /// The cut-out pixmap taken from the model (null when there is none).
    void imageUpdated(QPixmap pixmap);
    /// The model holds no cut-out any more.
    void imageClosed();
    /// The view's scale after a zoom operation.
    void zoomedTo(qreal zoom);

public slots:
    /// Compose Picture (8) shows the cut-out's item, Add Effects (16) the generated image.
    void viewTabChangedSlot(ImageView::ViewTab view);
    /// Shows `cursor` over the canvas; null is ignored.
    void cursorChangedSlot(const QCursor *cursor);
    /// Shows the cursor of `tool`, or the arrow when there is none.
    void toolChangedSlot(const GmTool *tool);
    void setGeneratedImage(QImage image);
    /// Moves the generated image's top-left corner to `point` (scene coordinates).
    void setGeneratedImageOffset(QPointF point);
    /// The highlight brush's processed picture: shown as the generated image.
    void imageProcessed(QImage image);

private slots:
    void outputImageChanged();
    /// The canvas itself is read from the composition document; the arguments are not used.
    void canvasChanged(QRectF newRect, QRectF oldRect);
    void updateSceneRect();
    /// Scale `z` about the scene origin; a point other than (0, 0) is centred afterwards.
    void zoomToSlot(qreal z, QPointF point);
    void zoomTo100PercentSlot();
    /// Fits every item into the viewport, at most at `maximumFitZoom`.
    void fitImageOnScreenSlot();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The zoom tool's signals drive the zoom slots.
    friend class GlimZoomTool;

    /// The transform back to identity and the scene rectangle around every item.
    void resetToItems();
    /// The scene part the viewport shows.
    QRectF visibleSceneRect() const;
    QPointF scenePoint(const QMouseEvent *event) const;

    FilterScene *filterScene;
    CutOutObject *cutOut;
    QGraphicsPixmapItem *generatedItem;
};
