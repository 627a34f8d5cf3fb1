/*
 * A scroll area around the zoomable canvas of the image view that keeps the view centred across
 * zoom changes and reports the visible part of the image in image coordinates. Before a zoom it
 * stores an anchor: the visible centre as a fraction of the canvas, plus half of each page step.
 * After the canvas rescales, recentre scrolls so that fraction sits in the middle again and clears
 * the anchor. Layout requests also run recentre, so an anchor set without an immediate recentre is
 * applied once layout settles. Scrolling, resizing and layout requests emit
 * sayDisplayedRectChanged while an image is loaded.
 */
#include "workspace/CvWorkspace.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ImageView.h"
#include "workspace/TabFilter.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

bool imageLoaded()
{
    return GmModel::instance().sourceImage() != nullptr;
}

/// Where the middle of the visible part lies along one scroll bar, relative to the whole.
double relativeCentre(const QScrollBar *bar)
{
    // The whole length is maximum plus pageStep. For example, value 100, pageStep 400 and maximum
    // 600 give (100+200)/1000 = 0.3.
    return (bar->value() + 0.5 * bar->pageStep()) / double(bar->maximum() + bar->pageStep());
}

// The result is the scroll value that puts the relative point `offset` pixels from the viewport's
// start. For example, 0.3 on a 2000-pixel canvas with offset 200 gives floor(600-200+0.5) = 400,
// and the scroll bar clamps out-of-range values.
int anchoredValue(double relative, int canvasSide, double offset)
{
    return qRound(std::floor(relative * canvasSide - offset + 0.5));
}

} // namespace

// The canvas is created without a parent; setWidget makes the scroll area its owner. With both
// scroll bars always shown, the viewport's size does not change with the canvas size.
CvWorkspace::CvWorkspace(ImageView *view) : QScrollArea(view), view(view), canvas(new GmZoomWidget)
{
    setFrameShape(QFrame::NoFrame);
    connect(view, &ImageView::viewTabChanged, canvas, &GmZoomWidget::viewTabChangedSlot);
    connect(canvas, &GmZoomWidget::loadFile, this, &CvWorkspace::loadFile);
    setWidget(canvas);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&GmModel::instance(), &GmModel::brushSizeSliderMoved, this,
            &CvWorkspace::showBrushBeingChangedBySlider);
    installEventFilter(new TabFilter(this));
}

void CvWorkspace::zoom(bool absolute, double value)
{
    // An anchor that is already set, for example by anchorOnRect, is kept, so the zoom aims at
    // that rectangle instead of the current centre.
    if (!hasAnchor()) {
        anchor = ImageRectF(
            relativeCentre(horizontalScrollBar()), relativeCentre(verticalScrollBar()),
            0.5 * horizontalScrollBar()->pageStep(), 0.5 * verticalScrollBar()->pageStep());
    }
    canvas->setZoom(absolute, value);
    recentre();
}

void CvWorkspace::recentre()
{
    if (!hasAnchor())
        return;
    horizontalScrollBar()->setValue(anchoredValue(anchor.x, canvas->width(), anchor.width));
    verticalScrollBar()->setValue(anchoredValue(anchor.y, canvas->height(), anchor.height));
    // Clearing the anchor stops later layout requests from scrolling back to this spot.
    forgetAnchor();
}

void CvWorkspace::forgetAnchor()
{
    // Setting -1 marks that no anchor is pending.
    anchor.x = -1.0;
    anchor.y = -1.0;
}

void CvWorkspace::anchorOnRect(const ImageRectF &r)
{
    CvSourceImage *image = GmModel::instance().sourceImage();
    // The early return keeps an earlier anchor and avoids dividing by an empty image size. The
    // rectangle's centre is stored as a fraction of the image. The zoom factor fits the rectangle
    // into the viewport: a 200x100 rectangle at zoom 1 in an 800x600 viewport gives min(4, 6) = 4.
    if (hasAnchor() || !image || image->size().isEmpty())
        return;
    const QSize imageSize = image->size();
    anchor = ImageRectF(
        (r.x + 0.5 * r.width) / imageSize.width(), (r.y + 0.5 * r.height) / imageSize.height(),
        0.5 * horizontalScrollBar()->pageStep(), 0.5 * verticalScrollBar()->pageStep());
    const double z = canvas->currentZoom();
    const double factor
        = std::min(viewport()->width() / (r.width * z), viewport()->height() / (r.height * z));
    canvas->setZoom(false, factor);
}

// Intersects the scrolled window with the zoomed image in canvas pixels, then divides by the zoom.
// For example, at zoom 2 a shown span of x 100..499 gives left 50 and width 200. When the whole
// image is visible it returns an all-zero rectangle.
ImageRectF CvWorkspace::displayedRect() const
{
    const QScrollBar *h = horizontalScrollBar();
    const QScrollBar *v = verticalScrollBar();
    const QRect visible(QPoint(h->value(), v->value()),
                        QPoint(h->value() + h->pageStep() - 1, v->value() + v->pageStep() - 1));
    const QSize zoomed = canvas->zoomedImageSize();
    const QRect image(QPoint(0, 0), QPoint(zoomed.width() - 1, zoomed.height() - 1));
    const QRect shown = visible.intersected(image);
    if (shown == image)
        return ImageRectF(0, 0, 0, 0);
    const double z = canvas->currentZoom();
    const double left = shown.x() / z;
    const double top = shown.y() / z;
    return ImageRectF(left, top, (shown.x() + shown.width()) / z - left,
                      (shown.y() + shown.height()) / z - top);
}

void CvWorkspace::fitImageOnScreen()
{
    canvas->fitTo(viewport()->width(), viewport()->height());
}

void CvWorkspace::minCheckedMoveViewportTo(const ImageRectF &r)
{
    setUpdatesEnabled(false);
    const double z = canvas->currentZoom();
    // A rectangle smaller than smallestMarquee on screen just zooms one step around the current
    // centre. Updates are off so the zoom and the scroll repaint once.
    if (r.width * z < smallestMarquee || r.height * z < smallestMarquee)
        zoom(false, zoomStep);
    else
        anchorOnRect(r);
    setUpdatesEnabled(true);
}

void CvWorkspace::panBy(const QPoint &delta)
{
    // Turning updates off makes both scroll moves show as a single repaint.
    setUpdatesEnabled(false);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
    setUpdatesEnabled(true);
}

void CvWorkspace::centreOn(const QPoint &point)
{
    // `point` is in canvas pixels, and the scroll bars clamp the values.
    horizontalScrollBar()->setValue(point.x() - horizontalScrollBar()->pageStep() / 2);
    verticalScrollBar()->setValue(point.y() - verticalScrollBar()->pageStep() / 2);
}

void CvWorkspace::showBrushBeingChangedBySlider()
{
    // The visible centre in canvas pixels is shifted by the image rectangle's top-left corner
    // before the outline is shown.
    const QPoint centre(
        qRound(horizontalScrollBar()->pageStep() * 0.5 + horizontalScrollBar()->value()),
        qRound(verticalScrollBar()->pageStep() * 0.5 + verticalScrollBar()->value()));
    canvas->showOutlineAt(centre - canvas->imageRectangle().topLeft());
    canvas->update();
}

void CvWorkspace::reportDisplayedRect()
{
    emit sayDisplayedRectChanged(displayedRect(), canvas->currentZoom());
}

void CvWorkspace::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (!imageLoaded())
        return;
    const ImageRectF shown = displayedRect();
    // The emit is skipped when the whole image is visible, because displayedRect then gives a zero
    // size.
    if (shown.width > 0 && shown.height > 0)
        emit sayDisplayedRectChanged(shown, canvas->currentZoom());
}

void CvWorkspace::resizeEvent(QResizeEvent *e)
{
    // The canvas is resized before the base handles the event, so the scroll ranges already match
    // the canvas. Unlike scrollContentsBy, reportDisplayedRect also emits the all-zero rectangle.
    canvas->resize(canvas->sizeHint());
    QScrollArea::resizeEvent(e);
    if (imageLoaded())
        reportDisplayedRect();
}

bool CvWorkspace::viewportEvent(QEvent *e)
{
    const bool handled = QScrollArea::viewportEvent(e);
    // The base handles the event first. A layout request then applies any pending anchor before
    // the displayed rectangle is reported.
    if (e->type() == QEvent::LayoutRequest && imageLoaded()) {
        recentre();
        reportDisplayedRect();
    }
    return handled;
}
