#pragma once

#include <QGraphicsScene>

/// The scene of the composition view. It delivers mouse presses exactly as QGraphicsScene does
/// (the topmost item that accepts the button grabs the mouse, focus moves, a press on empty
/// canvas clears the selection); it exists so that the view owns a scene type of its own.
///
/// The composition view creates it without parent and deletes it. GUI thread only.
class FilterScene : public QGraphicsScene
{
public:
    FilterScene() = default;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
};
