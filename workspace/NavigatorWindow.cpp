/*
 * Keeps one zoom percentage in a spin box and a slider on a logarithmic scale, and turns their
 * changes into zoom requests for the view. The box holds the master value: its valueChanged both
 * repositions the slider and updates the zoom-in and zoom-out enable flags, while slider moves set
 * the box with its signals blocked. Reports from the view enter through setRectSlot and are taken
 * in with both widgets blocked, so they never cause another requestZoomTo.
 */
#include "workspace/NavigatorWindow.h"

#include "model/Rounding.h"
#include "workspace/Navigator.h"
#include "workspace/Pictures.h"
#include "workspace/SignalBlocker.h"
#include "workspace/Slider.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

/// The logarithmic scale: 100 % in the middle, 25 % and 400 % at the ends.
const double zoomLogCentre = std::log10(100.0);
const double zoomLogSpan = std::log10(400.0) - zoomLogCentre;
constexpr double stepInFactor = 1.25;
constexpr double stepOutFactor = 0.8;
constexpr double percentToZoom = 0.01;
constexpr double initialPercent = 100;

/// 100 x 4^(position / 25).
double percentOf(int position)
{
    // Example: position 25 gives 10^(log10 4 + 2) = 400, position 0 gives 100, and position -25
    // gives 25.
    return std::pow(
        10.0, position * (1.0 / NavigatorWindow::sliderMaximum) * zoomLogSpan + zoomLogCentre);
}

/// The slider position of `percent`, rounded half up and not clamped.
int sliderPositionOf(double percent)
{
    // Example: 50 % gives (log10 50 - 2) / log10 4 x 25 = -12.5, rounded up to -12.
    return roundHalfUp((std::log10(percent) - zoomLogCentre) / zoomLogSpan
                       * NavigatorWindow::sliderMaximum);
}

/// Hundredths of a percent, truncated: the resolution at which a step changes anything.
long long hundredths(double percent)
{
    // Example: 125.006 and 125.009 both give 12500, so a step between them counts as no change.
    return static_cast<long long>(std::trunc(percent * 100));
}

} // namespace

NavigatorWindow::NavigatorWindow(QWidget *parent, QMenu *menu, const QString &shortcut)
    : GmSubWindow(parent, tr("Navigator"), shortcut, menu), box(new QDoubleSpinBox),
      slider(new Slider), thumbnail(new Navigator)
{
    box->setDecimals(percentDecimals);
    // 25 % to 400 %, that is, the centre 100 % divided and multiplied by 4.
    box->setRange(std::pow(10.0, zoomLogCentre - zoomLogSpan),
                  std::pow(10.0, zoomLogCentre + zoomLogSpan));
    box->setSuffix(QStringLiteral("%"));
    box->setToolTip(tr("Zoom Percent"));

    slider->setMinimumWidth(sliderMinimumWidth);
    slider->slider()->setRange(sliderMinimum, sliderMaximum);
    slider->addNudgeButtons(QIcon(cv::picture(QStringLiteral(":/images/nav_zoom_out.png"))),
                            QIcon(cv::picture(QStringLiteral(":/images/nav_zoom_in.png"))));

    connect(slider->slider(), &QSlider::valueChanged, this,
            &NavigatorWindow::syncBoxFromSliderSlot);
    connect(box, &QDoubleSpinBox::valueChanged, this, &NavigatorWindow::syncSliderFromBoxSlot);
    connect(box, &QDoubleSpinBox::valueChanged, this, &NavigatorWindow::zoomChangedSlot);
    connect(slider, &Slider::requestNudgeUp, this, &NavigatorWindow::zoomInSlot);
    connect(slider, &Slider::requestNudgeDown, this, &NavigatorWindow::zoomOutSlot);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(thumbnail, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(slider, 1);
    column->addLayout(row);
    setWidget(content);

    // Set after the connections, so the slider is positioned from the box through
    // syncSliderFromBoxSlot.
    box->setValue(initialPercent);
}

double NavigatorWindow::percent() const
{
    return box->value();
}

void NavigatorWindow::syncBoxFromSliderSlot(int position)
{
    {
        cv::SignalBlocker blocked(box);
        box->setValue(percentOf(position));
    }
    // The box's value is sent, not percentOf's, so the request carries the box's two decimals.
    // Because the box's signals are blocked, neither syncSliderFromBoxSlot nor zoomChangedSlot
    // runs here.
    emit requestZoomTo(box->value() * percentToZoom);
}

void NavigatorWindow::syncSliderFromBoxSlot(double percent)
{
    const int position = sliderPositionOf(percent);
    {
        cv::SignalBlocker blocked(slider->slider());
        slider->slider()->setValue(position);
    }
    emit requestZoomTo(box->value() * percentToZoom);
    // Example: a zoom-in step from 100 to 125 % sends requestZoomTo(1.25) and position 4.
    emit zoomSliderChange(position);
}

void NavigatorWindow::quietZoomUpdate(qreal zoom)
{
    const double percent = zoom * 100;
    // The position comes from the zoom as reported, not from the box's clamped value.
    const int position = sliderPositionOf(percent);
    {
        cv::SignalBlocker blockedSlider(slider->slider());
        cv::SignalBlocker blockedBox(box);
        box->setValue(percent);
        slider->slider()->setValue(position);
    }
    emit zoomSliderChange(position);
}

void NavigatorWindow::setRectSlot(GRectF, qreal zoom)
{
    // An exact comparison, so any zoom not equal to the box's two-decimal percentage times 0.01 is
    // taken in quietly.
    if (box->value() * percentToZoom != zoom)
        quietZoomUpdate(zoom);
    // Runs on every report, because a quiet update blocks the box signal that would otherwise
    // refresh the enable flags.
    zoomChangedSlot(box->value());
}

void NavigatorWindow::stepTo(double percent)
{
    if (hundredths(box->value()) != hundredths(percent))
        box->setValue(percent);
}

void NavigatorWindow::zoomInSlot()
{
    // At 400 % the minimum of 500 and 400 is 400, whose hundredths equal the box's, so nothing
    // happens.
    stepTo(std::min(box->value() * stepInFactor, box->maximum()));
}

void NavigatorWindow::zoomOutSlot()
{
    stepTo(std::max(box->value() * stepOutFactor, box->minimum()));
}

void NavigatorWindow::zoomChangedSlot(double percent)
{
    // The flags use strict comparisons with the range ends, so at exactly 400 % zoom in is off.
    const bool in = box->maximum() > percent;
    if (in != zoomInEnabledState) {
        zoomInEnabledState = in;
        emit zoomInEnabled(in);
    }
    const bool out = box->minimum() < percent;
    if (out != zoomOutEnabledState) {
        zoomOutEnabledState = out;
        emit zoomOutEnabled(out);
    }
}
