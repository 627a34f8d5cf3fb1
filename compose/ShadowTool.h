#pragma once

#include "workspace/GmTool.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>

class GlimWidget;
class QComboBox;
class QGraphicsPixmapItem;
class QLabel;
class QSlider;
class Shadow;
class SmallDial;

/// "Apply Shadow" (tab "3. Add Effects"): a flat or standing drop shadow for the cut-out.
///
/// The pane's type box, direction dial (0 .. 99 around the circle, v 0.02 pi radians), length
/// and intensity sliders (0 .. 99, v / 100) and fuzziness slider (1 .. 5) drive the tool's
/// Shadow, which computes on its worker thread. Each finished shadow becomes a pixmap here on
/// the GUI thread: it is shown as a preview item (z 50) of the view's scene, placed at the
/// shadow's offset plus the cut-out's top-left, visible only on the Add Effects tab, and goes to
/// the composition document through shadowUpdated() (a null pixmap when there is no shadow).
/// "Calculating..." shows while a mask is computed. The view's imageClosed() resets the tool.
///
/// Lives for the whole run on the GUI thread; owns its Shadow.
class ShadowTool : public GmTool
{
    Q_OBJECT

public:
    ShadowTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    /// Stops the shadow's worker.
    ~ShadowTool() override;

    /// Add Effects only.
    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

signals:
    /// The tinted shadow and its top-left in scene coordinates.
    void shadowUpdated(QPixmap shadow, QPointF offset);

public slots:
    /// Shows the preview exactly on the Add Effects tab.
    void viewTabChangedSlot(ImageView::ViewTab tab);

private slots:
    /// Resets the shadow, then sets the widgets from its values.
    void reset();
    void directionChanged(int value);
    void lengthChanged(int value);
    void intensityChanged(int value);
    void shadowPixmapReady(QImage shadow, QPoint offset);
    void updateForegroundOffset(QPointF offset);
    void calculationStarted();
    void calculationEnded();

private:
    QWidget *createOptionsWidget();

    QComboBox *typeBox_ = nullptr;
    SmallDial *dial_ = nullptr;
    QSlider *lengthSlider_ = nullptr;
    QSlider *intensitySlider_ = nullptr;
    QSlider *fuzzinessSlider_ = nullptr;
    QLabel *busyLabel_ = nullptr;
    QString toolHelp_;
    Shadow *shadow_;
    QGraphicsPixmapItem *preview_;
    QPointF foregroundOffset_;
    GlimWidget *view_;
    bool calculating_ = false;
};
