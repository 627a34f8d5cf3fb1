#pragma once

#include <QGraphicsPixmapItem>
#include <QPixmap>
#include <QPoint>
#include <QPointF>

class GlimImageObject;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;

/// A small picture at a corner of a canvas image item that the user drags to move, scale or
/// turn the item.
///
/// A handle is a top-level item of its owner's scene, not a child of the owner: the owner places
/// it (at a corner of the transformed picture) and deletes it. A drag does not move the handle;
/// each mouse move calls the owner's callback with the point the handle's origin would reach
/// (the pointer's scene position plus the offset grabbed at the press) and the keyboard
/// modifiers, and the owner repositions the handle through its own position or transform
/// change. GUI thread only.
class Handle : public QGraphicsPixmapItem
{
public:
    /// What a drag calls on the owner.
    using Callback
        = void (GlimImageObject::*)(const QPointF &target, Qt::KeyboardModifiers modifiers);

    enum class Kind { Scale, Rotate, Drag };

    /// Side of the square handle pictures, in pixels.
    static constexpr int kPictureSize = 32;

    /// The 32 x 32 picture of a handle kind, ":glim/handle_scale.png", "..._rotate" or
    /// "..._drag" from the program's pictures (cv::picture; GUI thread).
    static QPixmap picture(Kind kind);

    /// Shows `picture` moved by `offset` (so (-16, -16) centres a 32 x 32 picture on the
    /// handle's position), movable, with the pointing-hand cursor, and adds itself to `scene`
    /// when one is given. `owner` must outlive the handle or delete it.
    Handle(const QPixmap &picture, const QPoint &offset, QGraphicsScene *scene,
           GlimImageObject *owner, Callback callback);
    /// Tells the owner, so that an owner whose scene deletes the handle first forgets it.
    ~Handle() override;

protected:
    /// Grabs the offset between the handle's origin and the pointer; becomes the mouse grabber.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    /// Calls the owner's callback; the handle does not move itself.
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    GlimImageObject *owner_;
    Callback callback_;
    /// Handle position minus the press point, in scene coordinates.
    QPointF grabOffset_;
};
