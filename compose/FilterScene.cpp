/*
 * Passes every mouse press straight to QGraphicsScene's own handling.
 */
#include "compose/FilterScene.h"

void FilterScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
}
