#pragma once

#include "workspace/ImageView.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class CvSourceImage;
class GmTool;

/// The zoom canvas inside the workspace's scroll area: the document's image at the current zoom.
///
/// Geometry: `zoom` is screen pixels per full-resolution image pixel, above 0 and at most 4.0;
/// the canvas is never smaller than the scroll area's viewport, and `imageRect` is where the
/// zoomed image lies in it (centred when smaller, the odd pixel going right or bottom; invalid
/// without an image). Canvas point p is image point (p - imageRect.topLeft()) / zoom.
///
/// This class holds the geometry, the zoom changes, the image and view-tab reactions, dropping a
/// file, and the first painting steps (nothing off the Workspace tab; the window colour without an
/// image and around a smaller image).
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

public slots:
    /// A new image starts fitted to the visible area.
    void imageChangedSlot();
    /// The working image on the Workspace tab, nothing elsewhere; the cursor follows.
    void viewTabChangedSlot(ImageView::ViewTab tab);
    /// The canvas cursor becomes the tool's cursor; repaint.
    void toolChangedSlot(const GmTool *tool);

signals:
    /// One existing local file was dropped on the canvas.
    void loadFile(const QString &path);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    double zoom = 1.0;
    QRect imageRect;
    bool outlineIsGlobal = false;
    bool outlineShown = false;
    QPoint outlinePos;
    int shownImage = NothingShown;
};
