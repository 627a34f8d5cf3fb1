#pragma once

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

class Handle;
class QGraphicsScene;
class QTimer;

/// A picture on the composition canvas that the user can move, scale and rotate: the cut-out
/// and the logo.
///
/// The picture is centred on the item's origin (pixmap offset -width / 2, -height / 2), so the
/// item's scene position is the picture's centre. The item transform is always the rotation by
/// angle() (degrees, clockwise on the screen) applied after the scaling by (scaleX(), scaleY())
/// (negative factors mirror). Three handles sit at corners of the transformed picture: drag at
/// the top-left (moves it), rotate at the top-right (turns it about its centre, Shift snaps to
/// quarter turns), scale at the bottom-right (resizes it keeping its aspect; Shift frees the
/// aspect). Corners are those of the pixmap's integer rectangle (right = width - 1, bottom =
/// height - 1) plus the offset.
///
/// While the item is in a scene, every move or transform change moves the handles along and
/// restarts a 20 ms single-shot timer whose expiry calls the owner's slot, so the owner renders
/// the picture once a burst of changes settles. The centre can be held inside `positionBounds`
/// and the displayed size within `maximumSize`.
///
/// Ownership: the scene owns the item; the item owns its handles and its timer. GUI thread only.
class GlimImageObject : public QGraphicsPixmapItem
{
public:
    /// Creates the item on `scene` (which takes it) with smooth transformation and its three
    /// handles; when `receiver` and `slot` (a SLOT() string) are both given, the 20 ms timer
    /// calls that slot. The item starts with no picture and hidden handles.
    GlimImageObject(QGraphicsScene *scene, QObject *receiver = nullptr, const char *slot = nullptr);
    /// Deletes the timer and the handles.
    ~GlimImageObject() override;

    /// When both are positive, the picture centre stays inside this rectangle (scene
    /// coordinates). Not applied until the next move.
    QRectF positionBounds;
    /// When both components are positive, scaleBy() keeps the displayed width and height
    /// within it.
    QSizeF maximumSize {-1, -1};

    qreal angle() const { return angle_; }
    qreal scaleX() const { return scaleX_; }
    qreal scaleY() const { return scaleY_; }
    bool isEditable() const { return editable_; }

    /// Replaces the picture. A null pixmap hides the handles and leaves the geometry. A valid
    /// `size` (both components >= 0) fits the picture into it; with an invalid size the first
    /// picture is fitted into 90 % of the composition's canvas, and a picture that replaces
    /// another keeps the displayed width (both scale factors times old width / new width),
    /// the position and the angle.
    void setImage(const QPixmap &pixmap, const QSizeF &size);

    /// Resets the angle and scales the picture to fit inside `size` (scale 1 for an invalid
    /// size), within `maximumSize`, centred on the scene origin. Without a picture it does
    /// nothing.
    void fitToSize(const QSizeF &size);

    /// Multiplies the scale factors by fx and fy, each factor's magnitude capped so that the
    /// displayed size stays within `maximumSize` (with Qt::KeepAspectRatio both take the smaller
    /// cap). A step that would leave a factor at 0.001 or less in magnitude, or not finite, is
    /// refused as a whole. The transform is not applied: follow with updateTransform().
    void scaleBy(Qt::AspectRatioMode aspect, qreal fx, qreal fy);

    /// Sets the item transform from the angle and the scale factors.
    void updateTransform();

    /// Shows or hides the item; the handles show when it is visible and movable.
    void setShown(bool visible);
    /// Lets the user move the picture (and shows the handles while visible) or not.
    void setEditable(bool editable);
    void setHandlesVisible(bool visible);
    /// Scales each handle by `scale` about its position (owners pass 1 / zoom so the handles keep
    /// their size on the screen).
    void setHandleScale(qreal scale);
    /// Deletes the three handles; later operations skip them.
    void deleteHandles();

    /// A picture of `item` alone with its scene transform applied: 32-bit ARGB, transparent
    /// around the item, of its scene bounding rectangle's rounded size (a null image for an
    /// empty rectangle). Its owner places it at that rectangle's top-left corner.
    static QImage renderItemToImage(const QGraphicsItem *item, QPainter::RenderHints hints);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    friend class Handle;

    /// Handle callbacks: turn the top-right corner toward `target`, bring the bottom-right
    /// corner under it, move the top-left corner onto it.
    void rotateHandleMoved(const QPointF &target, Qt::KeyboardModifiers modifiers);
    void scaleHandleMoved(const QPointF &target, Qt::KeyboardModifiers modifiers);
    void dragHandleMoved(const QPointF &target, Qt::KeyboardModifiers modifiers);

    /// Called by a handle's destructor.
    void forgetHandle(const Handle *handle);

    QPointF topLeftCorner() const;
    QPointF topRightCorner() const;
    QPointF bottomRightCorner() const;
    QPointF centrePoint() const;
    QTransform itemTransform() const;
    /// Places each handle at `origin` + `transform` applied to its corner.
    void placeHandles(const QPointF &origin, const QTransform &transform);
    void restartChangeTimer();

    QTimer *changeTimer_ = nullptr;
    Handle *rotateHandle_ = nullptr;
    qreal angle_ = 0;
    Handle *scaleHandle_ = nullptr;
    qreal scaleX_ = 1.0;
    qreal scaleY_ = 1.0;
    Handle *dragHandle_ = nullptr;
    bool editable_ = true;
};
