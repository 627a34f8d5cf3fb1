#pragma once

#include "compose/CanvasBrush.h"
#include "compose/HighlightPoint.h"
#include "workspace/GmTool.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>

class GlimWidget;
class Highlighter;
class QPushButton;
class QSlider;

/// "Highlight Brush" (tab "3. Add Effects"): where the user paints over the cut-out, the object
/// takes on a brighter, more saturated look.
///
/// The tool keeps three images: the cut-out (`generatedImage`, from the view's cut-out object or,
/// when it came later, the sharpen tool), the highlight layer (the cut-out with lightness +48
/// and saturation +96, prepared once per cut-out by a Highlighter on a worker thread, whose
/// non-premultiplied alpha holds the accumulated brush opacity) and the highlighted image (the
/// cut-out with the layer drawn over it, shown by the view through imageHighlighted()). Each dab
/// (a HighlightPoint in the cut-out's pixel coordinates with the size and intensity sliders'
/// values) raises the layer's alpha in a soft circle. Dabs added while the layer is prepared
/// are recorded and painted when it arrives.
///
/// The composition document receives the layer (fullyHighlitImageChanged) and the dab list
/// (highlightPointsChanged): after each dab painted on a ready layer, after clear(), and when a
/// layer arrives, so that dabs painted while it was prepared reach the final picture too.
///
/// Brush input comes from the composition view (CanvasBrush): a press with any button adds a dab
/// and starts a 100 ms repeat timer that keeps adding dabs under the pointer until the release;
/// a move with exactly the left button held adds one. A new cut-out drops every dab; a sharpened
/// one keeps them and repaints them on a layer made from it. The view's imageClosed() resets the
/// sliders to their middles (13, 45) and clears the dabs.
///
/// Lives for the whole run on the GUI thread; its Highlighter is a child object. The layer state
/// is read and written under a mutex that is never taken twice on one thread.
class HighlightBrushTool : public GmTool, public CanvasBrush
{
    Q_OBJECT

public:
    HighlightBrushTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    ~HighlightBrushTool() override;

    /// The brush cursor.
    QCursor cursor() const override;
    /// Add Effects only.
    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    /// Both clear the drag state.
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

    /// A dab at the scene position; starts the repeat timer.
    void canvasPress(const QMouseEvent *event, QPointF scenePoint) override;
    void canvasMove(const QMouseEvent *event, QPointF scenePoint) override;
    /// Stops the repeat timer.
    void canvasRelease(const QMouseEvent *event, QPointF scenePoint) override;

signals:
    /// What the view shows: the highlighted cut-out (null without a cut-out).
    void imageHighlighted(QImage image);
    void highlightPointsChanged(QList<HighlightPoint> points);
    /// The highlight layer, its alpha all 0.
    void fullyHighlitImageChanged(QImage layer);

public slots:
    /// The cut-out as the sharpen tool passes it on: existing dabs are repainted on it.
    void imageSharpened(QImage image);
    /// Replaces the running Highlighter by one preparing the layer of the current cut-out.
    void refreshHighlitImage();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    /// Sliders to their middles, then clear().
    void reset();
    /// Drops every dab and shows the plain cut-out.
    void clear();
    /// Records a dab at `point` (cut-out pixel coordinates) and paints it when the layer is
    /// ready.
    void addPoint(QPointF point);
    /// The layer has arrived.
    void highlightImage(QImage layer);
    /// Renders every recorded dab on the layer and shows the result.
    void highlightImage();
    void generatedImageChanged(QImage image);
    /// The cut-out's top-left in scene coordinates.
    void setOffset(QPointF offset);

private:
    enum LayerState { NoLayer = 0, LayerComing = 1, LayerReady = 2 };

    QWidget *createOptionsWidget();
    /// (Re)starts the repeat timer and adds a dab at the scene point.
    void dabAt(QPointF scenePoint);
    void stopRepeatTimer();

    QSlider *sizeSlider_ = nullptr;
    QSlider *intensitySlider_ = nullptr;
    QPushButton *clearButton_ = nullptr;
    QString toolHelp_;
    QPointer<Highlighter> highlighter_;
    QImage generatedImage_;
    QImage highlightLayer_;
    QImage highlightedImage_;
    LayerState layerState_ = NoLayer;
    QMutex mutex_;
    QList<HighlightPoint> points_;
    QPointF offset_;
    QCursor brushCursor_;
    int repeatTimerId_ = -1;
    GlimWidget *view_;
};
