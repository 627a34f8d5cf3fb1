/*
 * Implements the drag handles of canvas image items. picture() picks a picture by kind, and the
 * constructor makes the item movable and adds it to the scene. The press and move handlers turn
 * the pointer's scene position into a target point for the owner's callback, and the handle itself
 * does not move.
 */
#include "compose/Handle.h"

#include "compose/GlimImageObject.h"
#include "workspace/Pictures.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

QPixmap Handle::picture(Kind kind)
{
    switch (kind) {
    case Kind::Scale:
        return cv::picture(QStringLiteral(":glim/handle_scale.png"));
    case Kind::Rotate:
        return cv::picture(QStringLiteral(":glim/handle_rotate.png"));
    // Drag breaks out of the switch to the shared return below, which also covers any value
    // outside the enum.
    case Kind::Drag:
        break;
    }
    return cv::picture(QStringLiteral(":glim/handle_drag.png"));
}

Handle::Handle(const QPixmap &picture, const QPoint &offset, QGraphicsScene *scene,
               GlimImageObject *owner, Callback callback)
    : QGraphicsPixmapItem(picture), owner_(owner), callback_(callback)
{
    setOffset(offset);
    setFlag(QGraphicsItem::ItemIsMovable);
    setCursor(Qt::PointingHandCursor);
    if (scene != nullptr)
        scene->addItem(this);
}

Handle::~Handle()
{
    if (owner_ != nullptr)
        owner_->forgetHandle(this);
}

void Handle::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Example: a handle at (100, 50) pressed at (104, 53) grabs (-4, -3), so a move to (120, 60)
    // reports (116, 57) and the origin keeps its distance from the pointer.
    grabOffset_ = scenePos() - event->scenePos();
    event->accept();
}

void Handle::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (owner_ != nullptr && callback_ != nullptr)
        (owner_->*callback_)(event->scenePos() + grabOffset_, event->modifiers());
}
