#pragma once

#include "model/ImageRectF.h"
#include "workspace/RectangleTool.h"

#include <QPointer>
#include <QSlider>

class QCursor;

/// The zoom tool ("Zoom", shortcut "Z") of the Delete Background tab: a click zooms in one step,
/// an Alt-click zooms out one step, a dragged marquee (the model's zoom rectangle) zooms to it.
/// The tool only emits signals; the main window connects them to the image view and the
/// navigator, whose enabled reports keep the cursor current (zoom in, zoom out while Alt is held,
/// unavailable when that direction is not possible).
///
/// The options page holds "Actual Pixels", "Fit Screen" and a zoom slider (-25 to 25). The page
/// lives in the options panel's stack and may die before the tool: the tool then only remembers
/// the slider value it is given. GUI thread only.
class ZoomTool : public RectangleTool
{
    Q_OBJECT

public:
    static constexpr int cursorHotX = 10;
    static constexpr int cursorHotY = 14;
    static constexpr int sliderMinimum = -25;
    static constexpr int sliderMaximum = 25;
    static constexpr int sliderMinimumWidth = 130;

    /// The main window passes the tool action group, its View menu and the tool options panel.
    ZoomTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);
    ~ZoomTool() override;

    QCursor cursor() const override;
    void mousePress(const QMouseEvent *e, ImagePointF at) override;
    void mouseMove(const QMouseEvent *e, ImagePointF at) override;
    void mouseRelease(const QMouseEvent *e, ImagePointF at) override;
    void mouseDoubleClick(const QMouseEvent *e, ImagePointF at) override;
    /// Escape: a marquee in progress is removed; with no press or drag the default cancel.
    void cancel() override;
    /// Alt pressed or released chooses the cursor anew.
    void keyEvent(QKeyEvent *e) override;
    ImageView::ViewTabs supportedViewTabs() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

    void startShape(ImagePointF p) override;
    void finishShape(ImagePointF p) override;
    Rectangle *currentShape() override;

    /// The options page's zoom slider, or null before it is built and after it died.
    QSlider *zoomSlider() const { return slider; }
    int rememberedSliderValue() const { return sliderValue; }

signals:
    void zoomToRectSignal(ImageRectF r);
    void zoomInSignal();
    void zoomOutSignal();
    void actualPixelsSignal();
    void fitScreenSignal();
    void zoomSliderChanged(int value);

public slots:
    void zoomInEnabledSlot(bool enabled);
    void zoomOutEnabledSlot(bool enabled);
    /// Shows `value` on the slider without emitting zoomSliderChanged; remembered in any case.
    void setZoomSliderValue(int value);

private:
    enum class CursorKind { ZoomIn, ZoomOut, Unavailable };

    QWidget *buildOptionsWidget();
    void chooseCursor(Qt::KeyboardModifiers modifiers);
    void showCursor(QCursor *shown);

    QCursor *zoomInCursor;
    QCursor *zoomOutCursor;
    QCursor *unavailableCursor;
    QCursor *currentCursor;
    bool zoomInEnabled = true;
    bool zoomOutEnabled = true;
    QPointer<QSlider> slider;
    int sliderValue = 0;
};
