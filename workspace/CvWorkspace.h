#pragma once

#include "model/ImageRectF.h"

#include <QScrollArea>

class GmZoomWidget;
class ImageView;

/// The page of the "1. Delete Background" tab: a scroll area around the zoom canvas.
///
/// It zooms about a remembered anchor: the relative position of an image point (0..1 of the
/// image's width and height) and that point's screen offset from the viewport's top-left. A zoom
/// keeps the point that was in the middle of the viewport there; `anchorOnRect` brings a
/// rectangle's centre to the middle at the viewport's next layout pass. Every application of an
/// anchor forgets it. While an image is loaded it reports the visible part of the image in image
/// coordinates (`sayDisplayedRectChanged`; (0, 0, 0, 0) when the whole image is visible).
///
/// GUI thread only; a child of the image view.
class CvWorkspace : public QScrollArea
{
    Q_OBJECT

public:
    /// Zoom steps of the marquee and the zoom tool's click.
    static constexpr double zoomStep = 1.25;
    /// A rectangle narrower or lower than this (screen pixels) only zooms in one step.
    static constexpr double smallestMarquee = 5.0;

    explicit CvWorkspace(ImageView *view);

    GmZoomWidget *zoomCanvas() const { return canvas; }

    /// Zooms (relative: times `value`; absolute: to `value`) keeping the remembered anchor, or
    /// the middle of the viewport when none is remembered.
    void zoom(bool absolute, double value);
    /// Applies the remembered anchor to the scroll bars and forgets it; nothing without one.
    void recentre();
    /// Remembers `r`'s centre as the anchor (unless one is remembered) and zooms so that `r`
    /// fills the viewport in the tighter direction; the anchor is applied at the next layout.
    void anchorOnRect(const ImageRectF &r);
    /// The visible part of the image in image coordinates; (0, 0, 0, 0) when all is visible.
    ImageRectF displayedRect() const;
    void fitImageOnScreen();
    /// A rectangle under 5 screen pixels in either direction zooms in one step about the centre;
    /// a larger one is anchored on (`anchorOnRect`).
    void minCheckedMoveViewportTo(const ImageRectF &r);
    /// Scrolls by `delta` canvas pixels.
    void panBy(const QPoint &delta);
    /// Scrolls so that canvas point `point` is in the middle of the viewport.
    void centreOn(const QPoint &point);

public slots:
    /// Shows the brush outline in the middle of the viewport while the brush-size slider moves.
    void showBrushBeingChangedBySlider();

signals:
    void sayDisplayedRectChanged(GRectF rect, qreal zoom);
    void loadFile(const QString &path);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    bool hasAnchor() const { return anchor.x != -1.0; }
    void forgetAnchor();
    void reportDisplayedRect();

    ImageView *view;
    GmZoomWidget *canvas;
    ImageRectF anchor;
};
