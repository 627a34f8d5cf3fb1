#pragma once

// Helpers of the canvas item tests: finding items and handles in a scene and dragging a handle
// with scene mouse events, as a view would deliver them.

#include "compose/GlimImageObject.h"
#include "compose/Handle.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <limits>

namespace composefixtures {

/// The first canvas image item of the scene.
inline GlimImageObject *imageItemOf(QGraphicsScene &scene)
{
    for (QGraphicsItem *item : scene.items())
        if (auto *image = dynamic_cast<GlimImageObject *>(item))
            return image;
    return nullptr;
}

/// The handle of the scene nearest to `point`.
inline Handle *handleNear(QGraphicsScene &scene, const QPointF &point)
{
    Handle *nearest = nullptr;
    qreal best = std::numeric_limits<qreal>::max();
    for (QGraphicsItem *item : scene.items())
        if (auto *handle = dynamic_cast<Handle *>(item)) {
            const QPointF d = handle->pos() - point;
            const qreal distance = d.x() * d.x() + d.y() * d.y();
            if (distance < best) {
                best = distance;
                nearest = handle;
            }
        }
    return nearest;
}

/// Corners of an item's picture in the scene: of the integer rectangle (right = width - 1).
inline QPointF topLeftOf(const GlimImageObject &item)
{
    return item.mapToScene(item.offset());
}
inline QPointF topRightOf(const GlimImageObject &item)
{
    return item.mapToScene(item.offset() + QPointF(item.pixmap().width() - 1, 0));
}
inline QPointF bottomRightOf(const GlimImageObject &item)
{
    return item.mapToScene(item.offset()
                           + QPointF(item.pixmap().width() - 1, item.pixmap().height() - 1));
}

inline void sendMouse(QGraphicsScene &scene, QGraphicsItem *item, QEvent::Type type,
                      const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    event.setModifiers(modifiers);
    event.setAccepted(true);
    scene.sendEvent(item, &event);
}

/// Presses on the handle at its own position and moves the mouse through `path`.
inline void dragHandle(QGraphicsScene &scene, Handle *handle, const QList<QPointF> &path,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF grab = handle->scenePos();
    sendMouse(scene, handle, QEvent::GraphicsSceneMousePress, grab, modifiers);
    for (const QPointF &point : path)
        sendMouse(scene, handle, QEvent::GraphicsSceneMouseMove, point, modifiers);
    sendMouse(scene, handle, QEvent::GraphicsSceneMouseRelease, path.isEmpty() ? grab : path.last(),
              modifiers);
}

} // namespace composefixtures
