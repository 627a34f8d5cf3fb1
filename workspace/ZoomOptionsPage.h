#pragma once

#include <QString>

class QPushButton;
class QSlider;
class QWidget;

/// The options page both zoom tools show: "Actual Pixels", "Fit Screen" and the "Zoom level:"
/// slider, each with its tool tip and help, then a stretch. The caller owns `page` (the tool
/// options panel takes it) and connects the controls. GUI thread only.
struct ZoomOptionsPage
{
    /// The slider's range and the width below which it never shrinks.
    static constexpr int sliderMinimum = -25;
    static constexpr int sliderMaximum = 25;
    static constexpr int sliderMinimumWidth = 130;

    /// Builds the page with `fitScreenToolTip` on "Fit Screen" and the slider at `sliderValue`.
    ZoomOptionsPage(const QString &fitScreenToolTip, int sliderValue);

    QWidget *page = nullptr;
    QPushButton *actualPixels = nullptr;
    QPushButton *fitScreen = nullptr;
    QSlider *slider = nullptr;
};
