#pragma once

#include "model/GmModel.h"
#include "model/ImageRectF.h"
#include "workspace/ImageView.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class CvSourceImage;
class GmTool;
class QAction;

/// The zoom canvas inside the workspace's scroll area: the document's image at the current zoom.
///
/// Geometry: `zoom` is screen pixels per full-resolution image pixel, above 0 and at most 4.0;
/// the canvas is never smaller than the scroll area's viewport, and `imageRect` is where the
/// zoomed image lies in it (centred when smaller, the odd pixel going right or bottom; invalid
/// without an image). Canvas point p is image point (p - imageRect.topLeft()) / zoom.
///
/// Painting draws, inside the exposed rectangle only: the working image, the status overlay, the
/// segment edges (when the view options ask), the strokes waiting for the engine, the brush
/// outline with its footprint, the zoom marquee and the repaint visualiser ("wash", Shift+F6).
/// Edges, outline and marquee are lines one screen pixel wide at every zoom.
///
/// Input: every mouse press, move, release and double click goes to the current tool with its
/// image point; a press that the tool cannot take (disabled, or not for the current view tab)
/// only plays the system beep. Tablet pen pressure is recorded for brush tools and the event is
/// then left to become a mouse event.
///
/// GUI thread only; owned by the workspace's scroll area.
class GmZoomWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr double maximumZoom = 4.0;

    /// What the canvas shows.
    enum ShownImage { NothingShown = -1, WorkingImage = 1 };

    /// No parent: the workspace makes it its scroll widget.
    GmZoomWidget();

    double currentZoom() const { return zoom; }
    QRect imageRectangle() const { return imageRect; }
    int shown() const { return shownImage; }

    /// (trunc(W x zoom), trunc(H x zoom)) for the source image's display size W x H (refreshed
    /// first); (0, 0) without a source image.
    QSize zoomedImageSize() const;
    /// The zoomed size, but never smaller than the parent (the scroll area's viewport).
    QSize sizeHint() const override;
    /// Places `imageRect` for the current size hint.
    void layoutImage();
    /// Relative: the zoom times `value`; absolute: `value`. Capped at 4.0; a result that is not
    /// positive leaves the zoom unchanged. The canvas then takes its size hint and lays the image
    /// out again (also when its size does not change).
    void setZoom(bool absolute, double value);
    /// The absolute zoom that fits the source image (1 x 1 without one) into width x height
    /// keeping its aspect ratio, capped at 4.0.
    void fitTo(double width, double height);

    /// The brush outline's place, relative to the image rectangle's top-left (canvas pixels).
    void showOutlineAt(const QPoint &position);
    QPoint outlinePosition() const;
    /// The canvas rectangle the last painted brush outline covers; invalid when there is none.
    QRect lastOutlineRectangle() const { return lastOutlineRect; }

    /// Moves the brush outline and repaints what it covered and covers, or erases it when it is
    /// no longer wanted; sets the brush tools' small-cross cursor once the outline is gone.
    void updateCursor();

    /// The canvas rectangle that repaints image rectangle `r` with the margin of `hint`.
    QRect dirtyCanvasRect(const ImageRectF &r, GmModel::DirtyHint hint) const;

public slots:
    /// A new image starts fitted to the visible area.
    void imageChangedSlot();
    /// The working image on the Workspace tab, nothing elsewhere; the cursor follows.
    void viewTabChangedSlot(ImageView::ViewTab tab);
    /// The canvas cursor becomes the tool's cursor; repaint.
    void toolChangedSlot(const GmTool *tool);
    /// Repaints the canvas area of image rectangle `r`, grown by the margin of `hint`.
    void rectDirtySlot(ImageRectF r, GmModel::DirtyHint hint);
    /// A non-null cursor becomes the canvas cursor; then the outline is refreshed.
    void cursorChangedSlot(const QCursor *cursor);

signals:
    /// One existing local file was dropped on the canvas.
    void loadFile(const QString &path);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void tabletEvent(QTabletEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    enum MouseEventKind { Press, Move, Release, DoubleClick };

    void routeMouseEvent(QMouseEvent *e, MouseEventKind kind);
    /// s: screen pixels per working pixel.
    double screenScale() const;
    /// The canvas rectangle an outline of radius R working pixels at working point m covers.
    QRect outlineCanvasRect(const QPointF &m, double R) const;
    void paintOutline(QPainter &painter, const QTransform &toCanvas, const QRectF &exposedImage);
    void paintWash(QPainter &painter, const QPaintEvent *e);

    double zoom = 1.0;
    QRect imageRect;
    bool outlineIsGlobal = false;
    bool outlineShown = false;
    QPoint outlinePos;
    QRect lastOutlineRect;
    int shownImage = NothingShown;
};
