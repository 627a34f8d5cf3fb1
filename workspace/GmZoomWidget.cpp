/*
 * Implements the zoomable canvas that shows the source image. zoom scales the display pixmap's
 * size, and layoutImage centres the scaled image inside the widget, which is at least its parent's
 * size, storing the result in imageRect. Model signals drive refitting on a new image, partial
 * repaints of dirty image rectangles and cursor changes. paintEvent draws the working image, the
 * status overlay, segment edges, waiting strokes, the brush outline, the zoom marquee and the
 * optional repaint wash, in that order. Mouse events become image coordinates for the current
 * tool, while the outline position is kept in canvas or global coordinates so it survives zoom and
 * moves.
 */
#include "workspace/GmZoomWidget.h"

#include "model/BrushSettings.h"
#include "model/Brushing.h"
#include "model/CvSourceImage.h"
#include "model/GmBrushing.h"
#include "model/GmStatusArray.h"
#include "model/NamedColors.h"
#include "model/Rectangle.h"
#include "model/Rounding.h"
#include "model/SegmentationStuff.h"
#include "model/ShellServices.h"
#include "platform/SystemBeep.h"
#include "workspace/GmTool.h"
#include "workspace/TabFilter.h"
#include "workspace/ViewOptions.h"
#include "workspace/WorkspaceShell.h"

#include <QAction>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QSizeF>
#include <QTabletEvent>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

/// Repaint margins of the dirty hints, in canvas pixels.
constexpr double outlineMargin = 2.0;
// Margin of DirtyHandles hints: a canvas span from 10 to 20 grows to 5.5 to 24.5, then rounds
// outward to 5 to 25.
constexpr double handleMargin = 4.5;
/// The brush outline's repaint rectangle is never smaller than this radius in screen pixels, so
/// that the cross (4 to 8 screen pixels out) is always covered.
constexpr double minimumOutlineRadius = 8.0;
// Distances of the cross arms' ends from the centre in screen pixels; paintOutline divides them by
// the screen scale.
constexpr double crossInner = 4.0;
constexpr double crossOuter = 8.0;
// Alphas, out of 255, of the faint footprint disc and of the coloured outline ring.
constexpr int footprintAlpha = 25;
constexpr int outlineAlpha = 220;
/// Alpha of the waiting strokes without a status display image, and their lower limit.
constexpr int defaultStrokeAlpha = 128;
// Lower bound on the alpha taken from the overlay's first colour, so strokes stay visible under a
// nearly transparent mask.
constexpr int minimumStrokeAlpha = 30;
/// Drawing flag the strokes are drawn with.
constexpr int strokeDrawMode = 2;

/// The repaint visualiser: created by the first paint, its pulse shared by every canvas.
QPointer<QAction> washAction;
// washPulse moves by washStep on each painted frame and bounces between 0 and 255, changing the
// wash's red-green level.
int washPulse = 255;
int washStep = 15;
constexpr int washAlpha = 70;

/// Floor of left and top, ceiling of right and bottom.
QRectF alignedOutward(const QRectF &r)
{
    // Example: x 1.3, y 2.7, width 3.0 gives left 1, top 2 and right ceil(4.3) = 5, so width 4.
    const double left = std::floor(r.left());
    const double top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

QRect roundedRect(const QRectF &r)
{
    // In this file the input always comes from alignedOutward and is already whole, so rounding
    // only converts to int.
    return QRect(roundHalfUp(r.x()), roundHalfUp(r.y()), roundHalfUp(r.width()),
                 roundHalfUp(r.height()));
}

QRectF grown(const QRectF &r, double margin)
{
    return r.adjusted(-margin, -margin, margin, margin);
}

QRectF scaledDown(const QRectF &r, double divisor)
{
    // Used to pick the source rectangle inside the working-resolution pixmaps and to bring image
    // rectangles into working pixels.
    return ImageRectF(r.x(), r.y(), r.width(), r.height()).scaledDown(divisor).toRectF();
}

bool hasArea(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

QColor patchColour()
{
    const ShellServices *shell = ShellServices::instance();
    // A colour named in the shell's settings wins; otherwise the table's default for the same
    // entry is used.
    const QColor named
        = shell != nullptr ? shell->namedColor(QStringLiteral("Patch or Forced Edge")) : QColor();
    return named.isValid()
        ? named
        : QColor(namedcolors::table[namedcolors::PatchOrForcedEdge].defaultColor);
}

/// Whether the tool takes events on the main window's current view tab.
bool toolAccepts(const GmTool *tool)
{
    // No tool or a disabled one takes nothing; a missing view also rejects the event.
    if (tool == nullptr || !tool->isEnabled())
        return false;
    const WorkspaceShell *shell = WorkspaceShell::instance();
    const ImageView *view = shell != nullptr ? shell->imageView() : nullptr;
    return view != nullptr && (tool->supportedViewTabs() & view->currentViewTab());
}

/// The brush tools' cursor while the outline is away: four one-pixel arms around (8, 8).
QCursor smallCross(const QColor &colour)
{
    // 32 by 32 with its hot spot at (8, 8); each arm runs 4 to 8 pixels from the centre, so the
    // centre pixel stays clear.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(colour);
    painter.drawLine(12, 8, 16, 8);
    painter.drawLine(8, 12, 8, 16);
    painter.drawLine(4, 8, 0, 8);
    painter.drawLine(8, 4, 8, 0);
    painter.end();
    return QCursor(picture, 8, 8);
}

CvSourceImage *sourceImage()
{
    return GmModel::instance().sourceImage();
}

/// The size the canvas scales: the source image's display pixmap (brought up to date first).
QSize displaySize(CvSourceImage *image)
{
    return image ? image->displayPixmap().size() : QSize();
}

/// The absolute path of the one existing regular local file a drag carries, else empty.
QString droppedFilePath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Several URLs or a non-local one are refused; directories and missing paths are refused
    // below.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QFileInfo file(urls.first().toLocalFile());
    if (!file.exists() || !file.isFile())
        return QString();
    return file.absoluteFilePath();
}

/// Centred offset of a span inside a larger one (0 when it does not fit).
int centredOffset(int outer, int inner)
{
    // Example: outer 800 and inner 600 give 100; inner 900 gives 0, so the image starts at the
    // edge.
    return outer >= inner ? (outer - inner) / 2 : 0;
}

} // namespace

GmZoomWidget::GmZoomWidget()
{
    // paintEvent fills the margins and the image itself, so no system background is drawn first.
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Tracking delivers moves without a pressed button, which keeps the brush outline following
    // the pointer.
    setMouseTracking(true);

    GmModel &model = GmModel::instance();
    connect(&model, &GmModel::tellImageChanged, this, &GmZoomWidget::imageChangedSlot);
    connect(&model, &GmModel::rectDirty, this, &GmZoomWidget::rectDirtySlot);
    connect(&model, &GmModel::toolChanged, this, &GmZoomWidget::toolChangedSlot);
    connect(&model, &GmModel::cursorChanged, this, &GmZoomWidget::cursorChangedSlot);

    installEventFilter(new TabFilter(this));
    setAcceptDrops(true);
}

QSize GmZoomWidget::zoomedImageSize() const
{
    const QSize size = displaySize(sourceImage());
    if (size.isEmpty())
        return QSize(0, 0);
    // Truncated toward zero: 1000 by 750 at zoom 0.333 gives 333 by 249.
    return QSize(int(size.width() * zoom), int(size.height() * zoom));
}

QSize GmZoomWidget::sizeHint() const
{
    const QSize zoomed = zoomedImageSize();
    const QSize parentSize = parentWidget() ? parentWidget()->size() : QSize(0, 0);
    // At least the parent's size, so a small image is centred in the visible area.
    return zoomed.expandedTo(parentSize);
}

void GmZoomWidget::layoutImage()
{
    // An invalid rectangle (right and bottom -1), which paintEvent checks before drawing.
    imageRect = QRect(QPoint(0, 0), QPoint(-1, -1));
    if (!sourceImage())
        return;
    const QSize zoomed = zoomedImageSize();
    const QSize hint = sizeHint();
    const QPoint offset(centredOffset(hint.width(), zoomed.width()),
                        centredOffset(hint.height(), zoomed.height()));
    // The hint already contains the zoomed size, so the minimum leaves the zoomed size unchanged.
    imageRect = QRect(
        offset,
        QSize(std::min(zoomed.width(), hint.width()), std::min(zoomed.height(), hint.height())));
}

void GmZoomWidget::setZoom(bool absolute, double value)
{
    // A relative value multiplies the current zoom; both kinds are capped at maximumZoom, and a
    // non-positive result keeps the old zoom. Zoom 2 with relative 1.5 gives 3 if the cap allows
    // it.
    const double z = std::min(absolute ? value : zoom * value, maximumZoom);
    if (z > 0)
        zoom = z;

    // The outline keeps its place on the screen while the canvas grows or shrinks under it;
    // the next mouse event stores a canvas position again.
    if (outlineShown && !outlineIsGlobal) {
        // Kept as a global screen point; outlinePosition maps it back against the new imageRect.
        outlinePos = mapToGlobal(outlinePos + imageRect.topLeft());
        outlineIsGlobal = true;
    }

    const QSize hint = sizeHint();
    if (size() == hint) {
        // No resize event follows.
        layoutImage();
        update();
    }
    // updateGeometry informs the parent layout of the new hint; resize leads to resizeEvent and
    // layoutImage when the size changes.
    updateGeometry();
    resize(hint);
}

void GmZoomWidget::fitTo(double width, double height)
{
    QSizeF image = displaySize(sourceImage());
    if (image.isEmpty())
        image = QSizeF(1, 1);
    const QSizeF scaled = image.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
    // Example: a 1000 by 500 image fitted into 400 by 400 scales to 400 by 200, giving zoom 400 /
    // 1000 = 0.4.
    const double fitted = scaled.width() > scaled.height() ? scaled.width() / image.width()
                                                           : scaled.height() / image.height();
    setZoom(true, fitted);
}

void GmZoomWidget::showOutlineAt(const QPoint &position)
{
    outlinePos = position;
    outlineIsGlobal = false;
    outlineShown = true;
}

QPoint GmZoomWidget::outlinePosition() const
{
    // A global point is mapped into widget coordinates, then made relative to the image's top-left
    // corner.
    if (outlineIsGlobal)
        return mapFromGlobal(outlinePos) - imageRect.topLeft();
    return outlinePos;
}

void GmZoomWidget::imageChangedSlot()
{
    // A new image is fitted into the parent's size, or into the canvas's own size without a
    // parent.
    const QSize visible = parentWidget() ? parentWidget()->size() : size();
    fitTo(visible.width(), visible.height());
}

void GmZoomWidget::viewTabChangedSlot(ImageView::ViewTab tab)
{
    // Only the Workspace tab shows the image; every other tab leaves the canvas unpainted.
    const int wanted = tab == ImageView::Workspace ? WorkingImage : NothingShown;
    if (wanted == shownImage)
        return;
    shownImage = wanted;
    GmTool *tool = GmTool::currentTool();
    // A current tool that cannot work on the new tab gets the plain arrow.
    setCursor(tool && (tool->supportedViewTabs() & tab) ? tool->cursor()
                                                        : QCursor(Qt::ArrowCursor));
    update();
}

void GmZoomWidget::toolChangedSlot(const GmTool *tool)
{
    // A null tool keeps the cursor but still repaints, and paintOutline then draws no outline.
    if (tool)
        setCursor(tool->cursor());
    update();
}

void GmZoomWidget::resizeEvent(QResizeEvent *)
{
    layoutImage();
}

QRect GmZoomWidget::dirtyCanvasRect(const ImageRectF &r, GmModel::DirtyHint hint) const
{
    // Example: x 10 and width 5 at zoom 1.5 give 15 to 22.5, rounded outward to 15 to 23, then
    // shifted by imageRect's offset.
    const double x = r.x * zoom;
    const double y = r.y * zoom;
    QRectF canvas(x, y, (r.x + r.width) * zoom - x, (r.y + r.height) * zoom - y);
    if (hint == GmModel::DirtyOutline)
        canvas = grown(canvas, outlineMargin);
    else if (hint == GmModel::DirtyHandles)
        canvas = grown(canvas, handleMargin);
    return roundedRect(alignedOutward(canvas)).translated(imageRect.topLeft());
}

void GmZoomWidget::rectDirtySlot(ImageRectF r, GmModel::DirtyHint hint)
{
    update(dirtyCanvasRect(r, hint));
}

void GmZoomWidget::cursorChangedSlot(const QCursor *cursor)
{
    if (cursor != nullptr)
        setCursor(*cursor);
    updateCursor();
}

double GmZoomWidget::screenScale() const
{
    return GmModel::instance().workingResolution() * zoom;
}

QRect GmZoomWidget::outlineCanvasRect(const QPointF &m, double R) const
{
    // m and R are in working pixels. Example: m (10, 10), R 4, s 2 gives 5.5 to 14.5, rounded out
    // to 5 to 15, canvas 10 to 30 plus the offset, then grown to 9 to 31.
    const double s = screenScale();
    const QRectF working = alignedOutward(grown(QRectF(m.x() - R, m.y() - R, 2 * R, 2 * R), 0.5));
    const QRectF canvas(working.x() * s + imageRect.x(), working.y() * s + imageRect.y(),
                        working.width() * s, working.height() * s);
    return roundedRect(alignedOutward(grown(canvas, 1.0)));
}

void GmZoomWidget::paintEvent(QPaintEvent *e)
{
    // Other tabs paint nothing at all.
    if (shownImage == NothingShown)
        return;
    const QRect exposed = e->rect();
    QPainter painter(this);
    const QBrush window = palette().brush(QPalette::Window);
    CvSourceImage *image = sourceImage();
    if (!image) {
        painter.fillRect(exposed, window);
        return;
    }
    if (!imageRect.isValid())
        return;
    // The margins around an image smaller than the canvas.
    if (imageRect.topLeft() != QPoint(0, 0) && !imageRect.contains(exposed, true))
        painter.fillRect(exposed, window);

    GmModel &model = GmModel::instance();
    const int res = model.workingResolution();
    // Image coordinates times zoom plus imageRect's offset; the inverse maps exposed canvas
    // rectangles back to image coordinates.
    QTransform toCanvas;
    toCanvas.translate(imageRect.x(), imageRect.y());
    toCanvas.scale(zoom, zoom);
    const QTransform toImage = toCanvas.inverted();
    const QRectF exposedImage = toImage.mapRect(QRectF(exposed));
    // Only the exposed part that lies on the image is drawn from the pixmaps and overlay.
    const QRectF visible = toImage.mapRect(QRectF(exposed & imageRect));
    painter.setTransform(toCanvas);

    // The working image, stretched from working resolution back over the image rectangle.
    if (hasArea(visible)) {
        const WorkspaceShell *shell = WorkspaceShell::instance();
        painter.fillRect(visible,
                         shell != nullptr ? shell->cutoutBackgroundBrush() : QBrush(Qt::white));
        // The pixmap is at working resolution, so the source is the image rectangle scaled down by
        // res.
        painter.drawPixmap(visible, image->workspacePixmap(), scaledDown(visible, res));
    }

    // The status overlay: its colour table carries the mask colours at the mask opacity.
    const QImage &overlay = model.statusArray()->displayImage();
    if (visible.isValid() && !overlay.isNull())
        painter.drawImage(visible, overlay, scaledDown(visible, res));

    // Segment edges, when the view options ask for them.
    const ViewOptions *options = ViewOptions::instance();
    const SegmentationStuff *segmentation = model.segmentationStuff();
    if (visible.isValid() && options != nullptr && options->vectorEdgesShown()
        && segmentation != nullptr) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // One screen pixel at every zoom (a cosmetic pen), like the brush outline.
        painter.setPen(QPen(Qt::blue, 0));
        segmentation->segments.drawIntersecting(
            &painter, ImageRectF(visible.x(), visible.y(), visible.width(), visible.height()));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);

    // Strokes still waiting for the engine.
    if (hasArea(visible) && !model.strokes().isEmpty()) {
        QColor colour = patchColour();
        // Strokes take the alpha of the overlay's first colour-table entry, at least 30; without a
        // colour table they use 128.
        const int alpha = overlay.isNull() || overlay.colorCount() == 0
            ? defaultStrokeAlpha
            : std::max(minimumStrokeAlpha, qAlpha(overlay.color(0)));
        colour.setAlpha(alpha);
        const ImageRectF visibleRect(visible.x(), visible.y(), visible.width(), visible.height());
        for (GmBrushing *stroke : model.strokes()) {
            painter.setPen(colour);
            stroke->brushing().draw(&painter, visibleRect, strokeDrawMode, 0.0);
        }
    }

    // paintOutline changes the transform and turns antialiasing off, so both are set again before
    // the marquee.
    paintOutline(painter, toCanvas, exposedImage);

    painter.setRenderHint(QPainter::Antialiasing, true);

    // The zoom tool's marquee.
    if (const Rectangle *marquee = model.zoomRect()) {
        const QRectF r = marquee->boundingRect().toRectF();
        // The marquee is in image coordinates, like exposedImage.
        if (hasArea(r & exposedImage)) {
            painter.setTransform(toCanvas);
            painter.setPen(QPen(Qt::white, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
    }

    paintWash(painter, e);
}

void GmZoomWidget::paintOutline(QPainter &painter, const QTransform &toCanvas,
                                const QRectF &exposedImage)
{
    const GmTool *tool = GmTool::currentTool();
    // Drawn only for a brush tool while the pointer is over the canvas or the brush size slider is
    // held.
    if (tool == nullptr || !tool->isBrush()
        || !(outlineShown || BrushSettings::sizeSliderPressed()))
        return;
    const double s = screenScale();
    const int res = GmModel::instance().workingResolution();
    const int brushSize = BrushSettings::brushSize();
    const double r = brushSize * 0.5;
    // Dividing the canvas position by the screen scale (working resolution times zoom) gives
    // working pixels, the unit of r, A, R and B.
    const QPointF m = QPointF(outlinePosition()) / s;
    const QRectF A(m.x() - r, m.y() - r, 2 * r, 2 * r);
    // R is at least 8 screen pixels in working units: s 4 with brush size 2 gives r 1 and R 2.
    const double R = std::max(r, minimumOutlineRadius / s);
    const QRectF B(m.x() - R, m.y() - R, 2 * R, 2 * R);
    // exposedImage is in image units; scaling it down brings it into B's working pixels.
    if (!B.intersects(scaledDown(exposedImage, res)))
        return;

    QTransform toWorkingCanvas = toCanvas;
    // From here on the painter draws in working pixels.
    toWorkingCanvas.scale(res, res);
    painter.setTransform(toWorkingCanvas);
    QColor colour = tool->outlineColour();

    // The footprint: a disc of the brush's size on the working-pixel grid, shown only when a
    // working pixel is larger than a screen pixel.
    if (s > 1) {
        // Brush size plus one working pixel of room at each side: size 6 gives an 8 by 8 bitmap
        // whose origin is the floor of the disc's top-left corner.
        const int side = int(brushSize + 2);
        QBitmap footprint(side, side);
        footprint.clear();
        const QPointF origin(std::floor(m.x() - r), std::floor(m.y() - r));
        {
            QPainter bits(&footprint);
            bits.translate(-origin);
            bits.setPen(QPen(Qt::color1, brushSize, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            bits.drawPoint(m + Brushing::drawOffset());
        }
        QColor faint = colour;
        faint.setAlpha(footprintAlpha);
        QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        const QImage mask = footprint.toImage();
        const QRgb faintPixel = qPremultiply(faint.rgba());
        // Each set bit of the mask becomes one premultiplied faint pixel.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (mask.pixelIndex(x, y) == Qt::color1)
                    tinted.setPixel(x, y, faintPixel);
        painter.drawImage(origin, tinted);
        painter.setTransform(toWorkingCanvas);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Black just outside and white just inside, each 0.1 screen pixel from the ring, frame the
    // coloured ring against light and dark images alike.
    const double w = 0.1 / s;
    painter.setPen(QPen(Qt::black, 0));
    painter.drawEllipse(grown(A, w));
    painter.setPen(QPen(Qt::white, 0));
    painter.drawEllipse(grown(A, -w));
    colour.setAlpha(outlineAlpha);
    painter.setPen(QPen(colour, 0));
    painter.drawEllipse(A);

    painter.setRenderHint(QPainter::Antialiasing, false);
    // Arm ends at 4 and 8 screen pixels, converted to working pixels.
    const double inner = crossInner / s;
    const double outer = crossOuter / s;
    painter.drawLine(QPointF(m.x() + outer, m.y()), QPointF(m.x() + inner, m.y()));
    painter.drawLine(QPointF(m.x(), m.y() + outer), QPointF(m.x(), m.y() + inner));
    painter.drawLine(QPointF(m.x() - outer, m.y()), QPointF(m.x() - inner, m.y()));
    painter.drawLine(QPointF(m.x(), m.y() - outer), QPointF(m.x(), m.y() - inner));

    // Kept so updateCursor can repaint the old outline area once the pointer moves or the outline
    // goes.
    lastOutlineRect = outlineCanvasRect(m, R);
}

void GmZoomWidget::paintWash(QPainter &painter, const QPaintEvent *e)
{
    // The action lives as long as the canvas that made it; a later canvas makes its own.
    if (washAction.isNull()) {
        // Added to the canvas's actions so its shortcut can toggle the wash.
        washAction = new QAction(QStringLiteral("wash"), this);
        washAction->setCheckable(true);
        washAction->setShortcut(QKeySequence(QStringLiteral("Shift+F6")));
        addAction(washAction);
    }
    if (!washAction->isChecked())
        return;
    painter.resetTransform();
    // Example: step 15 from 255 reaches 270, is clamped to 255 and the step turns to -15.
    washPulse += washStep;
    if (washPulse > 255) {
        washPulse = 255;
        washStep = -washStep;
    } else if (washPulse < 0) {
        washPulse = 0;
        washStep = -washStep;
    }
    const QColor flash(washPulse, washPulse, 0, washAlpha);
    const QRegion region = e->region();
    // An empty region falls back to the event's rectangle.
    if (region.isEmpty()) {
        painter.fillRect(e->rect(), flash);
        return;
    }
    for (const QRect &r : region)
        painter.fillRect(r, flash);
}

void GmZoomWidget::updateCursor()
{
    const GmTool *tool = GmTool::currentTool();
    const bool brush = tool != nullptr && tool->isBrush();
    if (brush && shownImage == WorkingImage
        && (outlineShown || BrushSettings::sizeSliderPressed())) {
        // Only the shape of the tool's cursor is kept while the outline is drawn.
        setCursor(QCursor(tool->cursor().shape()));
        const double s = screenScale();
        const double r = BrushSettings::brushSize() * 0.5;
        const double R = std::max(r, minimumOutlineRadius / s);
        const QRect next = outlineCanvasRect(QPointF(outlinePosition()) / s, R);
        // Overlapping old and new areas repaint as one bounding rectangle; otherwise each repaints
        // separately, the old one only if an outline was drawn.
        if (next.intersects(lastOutlineRect)) {
            update(next | lastOutlineRect);
        } else {
            update(next);
            if (lastOutlineRect.isValid())
                update(lastOutlineRect);
        }
    } else if (lastOutlineRect.isValid()) {
        // No outline now: the last painted area is erased once and forgotten.
        update(lastOutlineRect);
        lastOutlineRect = QRect();
    }
    // With the outline hidden, as after the pointer leaves, a brush tool shows the small cross in
    // its outline colour.
    if (!outlineShown && brush)
        setCursor(smallCross(tool->outlineColour()));
}

void GmZoomWidget::routeMouseEvent(QMouseEvent *e, MouseEventKind kind)
{
    const QPoint position = e->position().toPoint();
    // Every mouse event moves the outline first, accepted by the tool or not; positions are kept
    // relative to the image's corner.
    showOutlineAt(position - imageRect.topLeft());
    updateCursor();

    GmTool *tool = GmTool::currentTool();
    if (!toolAccepts(tool)) {
        // Only a press gives audible feedback; moves and releases are dropped silently.
        if (kind == Press)
            platform::SystemBeep::messageBeep();
        return;
    }
    // Button state is updated before the handler runs, so the handler sees the new state.
    tool->updateButtonState(e);
    const double perPixel = 1.0 / zoom;
    // Example: canvas x 250 with imageRect at x 50 and zoom 2 gives image x 100.
    const ImagePointF at((position.x() - imageRect.x()) * perPixel,
                         (position.y() - imageRect.y()) * perPixel);
    switch (kind) {
    case Press:
        tool->mousePress(e, at);
        break;
    case Move:
        tool->mouseMove(e, at);
        break;
    case Release:
        tool->mouseRelease(e, at);
        break;
    case DoubleClick:
        tool->mouseDoubleClick(e, at);
        break;
    }
}

void GmZoomWidget::mousePressEvent(QMouseEvent *e)
{
    routeMouseEvent(e, Press);
}

void GmZoomWidget::mouseMoveEvent(QMouseEvent *e)
{
    routeMouseEvent(e, Move);
}

void GmZoomWidget::mouseReleaseEvent(QMouseEvent *e)
{
    routeMouseEvent(e, Release);
}

void GmZoomWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    routeMouseEvent(e, DoubleClick);
}

void GmZoomWidget::tabletEvent(QTabletEvent *e)
{
    // Shared by all canvases; only a change of pressure touches the brush settings, and zero
    // pressure sets the factor without switching pressure on.
    static double lastPressure = 0.0;
    const ShellServices *shell = ShellServices::instance();
    const GmTool *tool = GmTool::currentTool();
    if (shell != nullptr && shell->useTabletPressure() && tool != nullptr && tool->isBrush()
        && e->pointerType() == QPointingDevice::PointerType::Pen) {
        const double pressure = e->pressure();
        if (pressure != lastPressure) {
            lastPressure = pressure;
            if (pressure != 0)
                BrushSettings::setPressureActive(true);
            BrushSettings::setPressureFactor(pressure);
        }
    }
    // The toolkit then delivers the matching mouse event.
    e->ignore();
}

void GmZoomWidget::contextMenuEvent(QContextMenuEvent *e)
{
    // Accepted and otherwise unused, so the event does not travel on to parent widgets.
    e->accept();
}

void GmZoomWidget::leaveEvent(QEvent *)
{
    outlineShown = false;
    updateCursor();
}

void GmZoomWidget::moveEvent(QMoveEvent *e)
{
    if (outlineShown && !outlineIsGlobal) {
        // Keeps the outline's screen place: moving the widget 10 pixels left raises the stored
        // canvas x by 10.
        outlinePos += e->oldPos() - e->pos();
        updateCursor();
    } else if (lastOutlineRect.isValid()) {
        // A global position needs no correction; only the last outline area is refreshed.
        updateCursor();
    }
}

void GmZoomWidget::dragEnterEvent(QDragEnterEvent *e)
{
    // Only drags carrying exactly one existing local file are accepted.
    if (!droppedFilePath(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void GmZoomWidget::dropEvent(QDropEvent *e)
{
    const QString path = droppedFilePath(e->mimeData());
    if (path.isEmpty())
        return;
    emit loadFile(path);
    e->acceptProposedAction();
}
