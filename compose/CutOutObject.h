#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class GlimImageObject;
class QGraphicsScene;

/// The cut-out on the composition canvas.
///
/// It shows the cut-out pixmap (the blend image cropped to its pixels with alpha above 0, which
/// the composition view hands to updateImage()) as a movable, scalable and rotatable
/// GlimImageObject at z 100, keeps it sized and placed when the canvas changes, and after every
/// change renders the item as the user sees it. Each rendering is announced as its offset (the
/// top-left corner of the item's scene bounding rectangle, measured from the canvas centre)
/// through generatedImageOffsetChanged() and then the image (transparent around the picture,
/// turned and scaled already) through generatedImageChanged(), always in that order; both go to
/// the composition document. The item starts fixed (not movable, no handles); allowManip()
/// switches it.
///
/// Ownership: the scene owns the item and must outlive this object. GUI thread only.
class CutOutObject : public QObject
{
    Q_OBJECT

public:
    /// Places the item in `scene` and connects to the composition document.
    explicit CutOutObject(QGraphicsScene *scene);
    ~CutOutObject() override;

signals:
    void generatedImageChanged(QImage image);
    void generatedImageOffsetChanged(QPointF offset);

public slots:
    /// Shows a new cut-out: the first one is fitted into 90 % of the canvas, a later one keeps
    /// the displayed width of the previous one. Then rebuilds the generated image.
    void updateImage(QPixmap pixmap);
    /// Renders the item and announces the offset, then the image.
    void rebuildGeneratedImage();
    /// Holds the centre on the new canvas and the displayed size within three times it; scales
    /// the item by the square root of the area ratio and moves its centre with the canvas's
    /// width and height ratios, or fits it into 90 % of a first canvas (or one without area).
    void canvasChangedSlot(QRectF newRect, QRectF oldRect);
    /// Lets the user move, scale and rotate the cut-out (true) or not.
    void allowManip(bool allow);
    /// Shows or hides the item; its handles show only while it is shown and movable.
    void setShown(bool shown);
    /// Gives the handles the scale 1 / zoom so they keep their size on the screen.
    void viewportScaleChangedSlot(qreal zoom);

private:
    GlimImageObject *item_;
};
