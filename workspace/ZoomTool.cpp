/*
 * Turns mouse, Alt key and enable reports into zoom signals, choosing among three owned cursors.
 * Each mouse handler first picks the cursor from the modifiers and the enabled flags, then acts by
 * which cursor is current: zoom-in drives the marquee through RectangleTool, zoom-out emits one
 * step, and unavailable does nothing. The marquee is the model's zoom rectangle, created in
 * startShape and cleared in finishShape, cancel and uninstall.
 */
#include "workspace/ZoomTool.h"

#include "model/GmModel.h"
#include "model/Rectangle.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"
#include "workspace/SignalBlocker.h"
#include "workspace/ZoomOptionsPage.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

namespace {

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/zoom_and_pan.htm"));
}

QString zoomToolName()
{
    return ZoomTool::tr("Zoom", "Glim Zoom Tool name");
}

QString zoomWhatsThis()
{
    return ZoomTool::tr("<p><b>%1</b></p><p>Use to zoom in (or out) of the image:</p><ul><li><b><i>"
                        "Zoom In</i></b>: Click.</li><li><b><i>Zoom Out</i></b>: Hold down the "
                        "<b>Alt</b> key and click.</li><li><b><i>Marquee (Box) Zoom</i></b>: "
                        "Click and drag.</li></ul>")
               .arg(zoomToolName())
        + learnMore();
}

// All cursors share the hot spot (10, 14) and are heap-allocated; the destructor deletes the three
// of them.
QCursor *zoomCursor(const char *path)
{
    return cv::pixmapCursor(ZoomTool::cursorHotX, ZoomTool::cursorHotY, QString::fromLatin1(path));
}

} // namespace

ZoomTool::ZoomTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : RectangleTool(zoomToolName(),
                    QIcon(cv::picture(QStringLiteral(":/images/tool_image_zoom.png"))), tr("Z"),
                    zoomWhatsThis(), actionParent, menu, nullptr, optionsHost),
      zoomInCursor(zoomCursor(":/images/curs_data_zoomin.png")),
      zoomOutCursor(zoomCursor(":/images/curs_data_zoomout.png")),
      unavailableCursor(zoomCursor(":/images/curs_data_zoomunavailable.png")),
      currentCursor(zoomInCursor)
{
    optionsWidget = buildOptionsWidget();
    setEnabledSlot();
}

ZoomTool::~ZoomTool()
{
    delete zoomInCursor;
    delete zoomOutCursor;
    delete unavailableCursor;
}

QWidget *ZoomTool::buildOptionsWidget()
{
    // The page struct is a temporary: only its widget pointers outlive it, and the page widget
    // itself goes to the caller.
    const ZoomOptionsPage options(tr("Zoom to fit image on screen"), sliderValue);
    connect(options.actualPixels, &QPushButton::clicked, this, &ZoomTool::actualPixelsSignal);
    connect(options.fitScreen, &QPushButton::clicked, this, &ZoomTool::fitScreenSignal);
    slider = options.slider;
    connect(slider, &QSlider::valueChanged, this, &ZoomTool::zoomSliderChanged);
    return options.page;
}

QCursor ZoomTool::cursor() const
{
    return *currentCursor;
}

void ZoomTool::showCursor(QCursor *shown)
{
    // Only the current tool announces its cursor to the model; otherwise the pointer changes
    // quietly and cursor() reports it when asked.
    if (shown == currentCursor)
        return;
    currentCursor = shown;
    if (currentTool() == this)
        emit GmModel::instance().cursorChanged(currentCursor);
}

void ZoomTool::chooseCursor(Qt::KeyboardModifiers modifiers)
{
    // Alt selects the zoom-out direction; for example, Alt held with zoomOutEnabled false gives
    // the unavailable cursor.
    if (modifiers & Qt::AltModifier) {
        // Alt during a marquee drag keeps the marquee and its cursor.
        if (GmModel::instance().zoomRect() != nullptr)
            return;
        showCursor(zoomOutEnabled ? zoomOutCursor : unavailableCursor);
        return;
    }
    showCursor(zoomInEnabled ? zoomInCursor : unavailableCursor);
}

void ZoomTool::mousePress(const QMouseEvent *e, ImagePointF at)
{
    chooseCursor(e->modifiers());
    if (e->button() != Qt::LeftButton)
        return;
    // A zoom-in press only records pressPoint for the marquee code; a zoom-out press zooms at
    // once, with no marquee.
    if (currentCursor == zoomInCursor)
        pressPoint = at;
    else if (currentCursor == zoomOutCursor)
        emit zoomOutSignal();
}

void ZoomTool::mouseMove(const QMouseEvent *e, ImagePointF at)
{
    chooseCursor(e->modifiers());
    // With Alt held or zoom-in disabled, moves never reach the marquee code.
    if (currentCursor == zoomInCursor)
        RectangleTool::mouseMove(e, at);
}

void ZoomTool::mouseRelease(const QMouseEvent *e, ImagePointF at)
{
    chooseCursor(e->modifiers());
    if (currentCursor == zoomInCursor)
        RectangleTool::mouseRelease(e, at);
}

void ZoomTool::mouseDoubleClick(const QMouseEvent *e, ImagePointF)
{
    chooseCursor(e->modifiers());
    if (e->button() != Qt::LeftButton)
        return;
    // A double click emits one step in the current cursor's direction; the unavailable cursor
    // emits nothing.
    if (currentCursor == zoomInCursor)
        emit zoomInSignal();
    else if (currentCursor == zoomOutCursor)
        emit zoomOutSignal();
}

void ZoomTool::cancel()
{
    // Released means no press or drag is in progress, so Escape falls back to GmTool's cancel.
    if (buttonState == Released) {
        GmTool::cancel();
        return;
    }
    GmModel::instance().clearZoomRect();
    resetDragState();
}

void ZoomTool::keyEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Alt)
        chooseCursor(e->modifiers());
}

ImageView::ViewTabs ZoomTool::supportedViewTabs() const
{
    return ImageView::Source | ImageView::Workspace | ImageView::CutOut;
}

void ZoomTool::install(GmTool *replaced)
{
    rememberPreviousTool(replaced);
    resetDragState();
}

void ZoomTool::uninstall(GmTool *)
{
    GmModel::instance().clearZoomRect();
    resetDragState();
}

void ZoomTool::startShape(ImagePointF p)
{
    GmModel::instance().setZoomRect(p);
}

void ZoomTool::finishShape(ImagePointF p)
{
    GmModel &model = GmModel::instance();
    // previousButtonState tells a drag from a plain click: a drag zooms to the marquee, while a
    // press without a drag zooms in one step.
    if (previousButtonState == Dragged) {
        if (Rectangle *marquee = model.zoomRect()) {
            marquee->dragCornerTo(p);
            const ImageRectF r = marquee->boundingRect();
            // Only a rectangle with non-negative width and height is emitted; for example, a width
            // of 0 still passes.
            if (r.width >= 0 && r.height >= 0)
                emit zoomToRectSignal(r);
        }
    } else if (previousButtonState == Pressed) {
        emit zoomInSignal();
    }
    model.clearZoomRect();
}

Rectangle *ZoomTool::currentShape()
{
    return GmModel::instance().zoomRect();
}

void ZoomTool::setZoomSliderValue(int value)
{
    // The page lives in the options panel's stack, which may have deleted it already.
    if (!slider.isNull()) {
        cv::SignalBlocker blocked(slider);
        slider->setValue(value);
    }
    sliderValue = value;
}

void ZoomTool::zoomInEnabledSlot(bool enabled)
{
    zoomInEnabled = enabled;
    // Unless the zoom-out cursor is showing, the cursor follows the new flag at once; for example,
    // false gives the unavailable cursor.
    if (currentCursor != zoomOutCursor)
        showCursor(enabled ? zoomInCursor : unavailableCursor);
}

void ZoomTool::zoomOutEnabledSlot(bool enabled)
{
    zoomOutEnabled = enabled;
    if (currentCursor != zoomInCursor)
        showCursor(enabled ? zoomOutCursor : unavailableCursor);
}
