#pragma once

#include "model/ImageRectF.h"
#include "workspace/GmSubWindow.h"

class Navigator;
class QDoubleSpinBox;
class Slider;

/// The workspace's zoom level ("Navigator"): a percentage from 25 % to 400 % on a logarithmic
/// scale, kept in a percentage box (2 decimals) and a 51-position slider (-25 to 25, 0 is
/// 100 %, each position a factor of 4^(1/25)). The main window creates it without menu entry or
/// shortcut and never shows it; it is used through its signals and slots only.
///
/// - Zoom In and Zoom Out step by x1.25 and x0.8 within the box's range, asking the view with
///   `requestZoomTo` (a zoom factor, the percentage x 0.01); a step that would not change the
///   hundredths of a percent does nothing.
/// - Moving the slider (also the zoom tool's, through `syncBoxFromSliderSlot`) sets the box
///   quietly and asks for the zoom.
/// - The view reports every change of its displayed area with `setRectSlot`; a new zoom is taken
///   quietly (no `requestZoomTo`) and sent on as a slider position with `zoomSliderChange`,
///   unclamped (a zoom of 0.1 sends -42 while the slider stops at -25).
/// - `zoomInEnabled` and `zoomOutEnabled` report only flips of whether the box can still go up or
///   down; both start true.
///
/// Slider positions are rounded half up: a reported zoom of 0.5 is position -12.
/// GUI thread only.
class NavigatorWindow : public GmSubWindow
{
    Q_OBJECT

public:
    static constexpr int sliderMinimum = -25;
    static constexpr int sliderMaximum = 25;
    static constexpr int sliderMinimumWidth = 130;
    static constexpr int percentDecimals = 2;

    NavigatorWindow(QWidget *parent, QMenu *menu, const QString &shortcut);

    /// The zoom state in percent.
    double percent() const;
    QDoubleSpinBox *percentBox() const { return box; }
    Slider *zoomSlider() const { return slider; }
    /// The thumbnail (never shown).
    Navigator *navigator() const { return thumbnail; }

signals:
    void requestZoomTo(qreal zoom);
    void zoomInEnabled(bool enabled);
    void zoomOutEnabled(bool enabled);
    void zoomSliderChange(int position);

public slots:
    /// The view's displayed area `rect` (unused) and its zoom factor `zoom`.
    void setRectSlot(GRectF rect, qreal zoom);
    void zoomInSlot();
    void zoomOutSlot();
    /// A slider moved to `position`.
    void syncBoxFromSliderSlot(int position);

private slots:
    void syncSliderFromBoxSlot(double percent);
    void zoomChangedSlot(double percent);

private:
    /// Takes zoom factor `zoom` into the box and the slider without their signals, then reports
    /// the unclamped slider position.
    void quietZoomUpdate(qreal zoom);
    /// Sets the box to `percent` with its signals on when that changes the hundredths.
    void stepTo(double percent);

    QDoubleSpinBox *box;
    Slider *slider;
    Navigator *thumbnail;
    bool zoomInEnabledState = true;
    bool zoomOutEnabledState = true;
};
