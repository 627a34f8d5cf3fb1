#pragma once

#include <QGraphicsPixmapItem>

class BackgroundTool;

/// A gradient handle of the background tool: its picture centred on its position, movable
/// anywhere (also off the canvas), above every other item of the composition scene (z 500),
/// with the pointing-hand cursor. Every move and the release of a drag repaint the tool's
/// background.
///
/// The scene owns the item; `tool` must outlive it. GUI thread only.
class HoverItem : public QGraphicsPixmapItem
{
public:
    HoverItem(const QPixmap &pixmap, BackgroundTool *tool);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    BackgroundTool *tool;
};
