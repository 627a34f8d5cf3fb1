/*
 * Implements the zoom tool for the composition view. Clicks zoom in by a step, or out while Alt is
 * held, within fixed limits. Zoom requests go to the view as signals, and the view's zoomedTo
 * comes back to setZoomValue, which keeps the tool's zoom and its options slider in step with the
 * real scale. The slider maps a logarithmic zoom range onto integer positions both ways. The
 * cursor reflects the mode and whether a further step in that direction is still allowed.
 */
#include "compose/GlimZoomTool.h"

#include "compose/GlimWidget.h"
#include "model/GmModel.h"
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

#include <algorithm>
#include <cmath>

namespace {

/// The slider maps its position v linearly onto log10 of the zoom in percent: v = 0 is 100 %
/// (log10 100) and v = 25 is 250 %.
const double kLogOfHundred = std::log10(100.0);
// log10(2.5), about 0.398: the span of log10 covered by 25 slider steps.
const double kLogSpan = std::log10(250.0) - std::log10(100.0);
constexpr double kSliderSteps = 25.0;
constexpr double kPercent = 100.0;

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/zoom_and_pan.htm"));
}

QCursor *zoomCursor(const char *path)
{
    return cv::pixmapCursor(GlimZoomTool::cursorHotX, GlimZoomTool::cursorHotY,
                            QString::fromLatin1(path));
}

} // namespace

GlimZoomTool::GlimZoomTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost,
                           GlimWidget *view)
    : GmTool(tr("Zoom"), QIcon(cv::picture(QStringLiteral(":/images/tool_image_zoom.png"))),
             tr("Z"),
             tr("<p><b>Zoom</b></p><p>Use to zoom in (or out) of the image:</p><ul><li><b><i>"
                "Zoom In</i></b>: Click.</li><li><b><i>Zoom Out</i></b>: Hold down the "
                "<b>Alt</b> key and click.</li></ul>")
                 + learnMore(),
             actionParent, menu, nullptr, optionsHost),
      zoomInCursor(zoomCursor(":/images/curs_data_zoomin.png")),
      zoomOutCursor(zoomCursor(":/images/curs_data_zoomout.png")),
      unavailableCursor(zoomCursor(":/images/curs_data_zoomunavailable.png")),
      currentCursor(zoomInCursor), view(view)
{
    // The options page is built before the view connections, so the slider exists when the first
    // zoomedTo arrives.
    optionsWidget = buildOptionsWidget();
    connect(this, &GlimZoomTool::actualPixelsSignal, view, &GlimWidget::zoomTo100PercentSlot);
    connect(this, &GlimZoomTool::fitScreenSignal, view, &GlimWidget::fitImageOnScreenSlot);
    connect(this, &GlimZoomTool::zoomToSignal, view, &GlimWidget::zoomToSlot);
    // Every view zoom, including Fit Screen and 100 %, feeds back here, so the next click steps
    // from the scale actually shown.
    connect(view, &GlimWidget::zoomedTo, this, &GlimZoomTool::setZoomValue);
    setEnabledSlot();
}

GlimZoomTool::~GlimZoomTool()
{
    delete zoomInCursor;
    delete zoomOutCursor;
    delete unavailableCursor;
}

QWidget *GlimZoomTool::buildOptionsWidget()
{
    const ZoomOptionsPage options(tr("Fit image on screen"), 0);
    connect(options.actualPixels, &QPushButton::clicked, this, &GlimZoomTool::actualPixelsSignal);
    connect(options.fitScreen, &QPushButton::clicked, this, &GlimZoomTool::fitScreenSignal);
    slider = options.slider;
    connect(slider, &QSlider::valueChanged, this, &GlimZoomTool::zoomSliderChangedSlot);
    return options.page;
}

QCursor GlimZoomTool::cursor() const
{
    return *currentCursor;
}

ImageView::ViewTabs GlimZoomTool::supportedViewTabs() const
{
    return ImageView::Compose | ImageView::Effects;
}

void GlimZoomTool::install(GmTool *)
{
    resetDragState();
}

void GlimZoomTool::uninstall(GmTool *)
{
    resetDragState();
}

void GlimZoomTool::showCursor(QCursor *shown)
{
    if (shown == currentCursor)
        return;
    currentCursor = shown;
    if (currentTool() == this)
        emit GmModel::instance().cursorChanged(currentCursor);
}

void GlimZoomTool::chooseModeCursor()
{
    if (zoomInMode)
        showCursor(zoomInEnabled ? zoomInCursor : unavailableCursor);
    else
        showCursor(zoomOutEnabled ? zoomOutCursor : unavailableCursor);
}

void GlimZoomTool::updateCursor(Qt::KeyboardModifiers modifiers)
{
    // Holding Alt selects zoom-out mode, and no Alt selects zoom-in.
    zoomInMode = !(modifiers & Qt::AltModifier);
    chooseModeCursor();
}

void GlimZoomTool::keyEvent(QKeyEvent *e)
{
    // Only the Alt key switches the mode. The event's modifiers carry whether Alt is now held.
    if (e->key() == Qt::Key_Alt)
        updateCursor(e->modifiers());
}

void GlimZoomTool::zoomClick(const QMouseEvent *event, QPointF scenePoint)
{
    // The mode is taken from Alt at the moment of the click, even for buttons other than the left
    // one.
    updateCursor(event->modifiers());
    if (event->button() != Qt::LeftButton)
        return;
    // The mode is read from the cursor, so while the unavailable cursor shows, a click does
    // nothing.
    if (currentCursor == zoomInCursor) {
        zoom = std::min(zoom * zoomInStep, maximumZoom);
        emit zoomToSignal(zoom, scenePoint);
    } else if (currentCursor == zoomOutCursor) {
        zoom = std::max(zoom * zoomOutStep, minimumZoom);
        emit zoomToSignal(zoom, QPointF(0, 0));
    }
}

void GlimZoomTool::checkZoomEnabled()
{
    // These flags change only here, after a left-button release, so a click can still step once
    // while its flag is outdated. The min and max clamps keep the zoom inside the limits.
    zoomInEnabled = zoom < maximumZoom;
    zoomOutEnabled = zoom > minimumZoom;
    chooseModeCursor();
}

void GlimZoomTool::setZoomValue(qreal z)
{
    zoom = z;
    // The zoom value is stored even when there is no slider.
    if (slider.isNull())
        return;
    // For example, z = 2.5 gives 25 × (log10 250 − 2) / 0.398 = 25, z = 1 gives 0, and z = 0.5
    // gives about −18.9, which becomes −18 when truncated.
    const double position = kSliderSteps * (std::log10(kPercent * z) - kLogOfHundred) / kLogSpan;
    // A negative z gives NaN and is skipped. z = 0 gives negative infinity, which the clamp below
    // turns into the minimum.
    if (std::isnan(position))
        return;
    // The slider's range also keeps the conversion to int defined.
    const double shown = std::clamp(position, double(sliderMinimum), double(sliderMaximum));
    // Blocking the slider's signals stops setValue from calling zoomSliderChangedSlot and sending
    // another zoom to the view.
    cv::SignalBlocker blocked(slider);
    slider->setValue(int(shown));
}

void GlimZoomTool::zoomSliderChangedSlot(int value)
{
    // This is the inverse of setZoomValue: position 25 gives 10^(2 + 0.398) / 100 = 2.5, and
    // position 0 gives 1.0.
    zoom = std::pow(10.0, value / kSliderSteps * kLogSpan + kLogOfHundred) / kPercent;
    // The view answers with zoomedTo, which sets zoom again and moves the slider with its signals
    // blocked.
    emit zoomToSignal(zoom, QPointF(0, 0));
}
