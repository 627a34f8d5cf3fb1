#pragma once

#include "workspace/GmTool.h"

#include <QPointF>
#include <QPointer>
#include <QSlider>

class GlimWidget;
class QCursor;

/// The zoom tool of the composition tabs ("Zoom", shortcut "Z"). A left click on the composition
/// view zooms in by 1.25 (at most to 2.5) and centres the clicked point; with Alt held it zooms
/// out by 0.8 (at least to 0.4) about the scene origin. The cursor shows what a click does: zoom
/// in, zoom out (while Alt is held) or unavailable (that direction is at its limit, as checked
/// after each left release). Cursor changes are announced through the document model's
/// cursorChanged while the tool is current.
///
/// The options page holds "Actual Pixels", "Fit Screen" and the zoom slider (-25 .. 25) whose
/// position v stands for the zoom 2.5 ^ (v / 25); the tool follows the view's zoomedTo to keep
/// its zoom value and the slider current without requesting a zoom. Works on
/// "2. Compose Picture" and "3. Add Effects".
///
/// The tool owns its cursors; the options panel may delete the page before the tool. The view
/// must outlive the tool. GUI thread only.
class GlimZoomTool : public GmTool
{
    Q_OBJECT

public:
    static constexpr int cursorHotX = 10;
    static constexpr int cursorHotY = 14;
    static constexpr qreal maximumZoom = 2.5;
    static constexpr qreal minimumZoom = 0.4;
    static constexpr qreal zoomInStep = 1.25;
    static constexpr qreal zoomOutStep = 0.8;
    static constexpr int sliderMinimum = -25;
    static constexpr int sliderMaximum = 25;
    static constexpr int sliderMinimumWidth = 130;

    GlimZoomTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost, GlimWidget *view);
    ~GlimZoomTool() override;

    QCursor cursor() const override;
    /// Alt pressed or released chooses the cursor anew.
    void keyEvent(QKeyEvent *e) override;
    ImageView::ViewTabs supportedViewTabs() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

    /// A press or double click on the view at `scenePoint`: chooses the cursor from the event's
    /// modifiers, then with the left button zooms one step in or out (nothing while zooming is
    /// unavailable).
    void zoomClick(const QMouseEvent *event, QPointF scenePoint);
    /// Zoom-out mode while `modifiers` hold Alt, zoom-in mode otherwise; the cursor follows.
    void updateCursor(Qt::KeyboardModifiers modifiers);

    qreal zoomValue() const { return zoom; }
    /// The options page's slider, or null once the page is gone.
    QSlider *zoomSlider() const { return slider; }

signals:
    void zoomToSignal(qreal zoom, QPointF point);
    void actualPixelsSignal();
    void fitScreenSignal();

public slots:
    /// Re-evaluates which zoom directions are possible and chooses the cursor.
    void checkZoomEnabled();
    /// The view's new scale: remembered and shown on the slider (without its valueChanged).
    void setZoomValue(qreal z);

private slots:
    void zoomSliderChangedSlot(int value);

private:
    QWidget *buildOptionsWidget();
    void chooseModeCursor();
    void showCursor(QCursor *shown);

    QCursor *zoomInCursor;
    QCursor *zoomOutCursor;
    QCursor *unavailableCursor;
    QCursor *currentCursor;
    bool zoomInEnabled = true;
    bool zoomOutEnabled = true;
    bool zoomInMode = true;
    QPointer<QSlider> slider;
    qreal zoom = 1.0;
    GlimWidget *view;
};
