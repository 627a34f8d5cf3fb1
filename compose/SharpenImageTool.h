#pragma once

#include "workspace/GmTool.h"

#include <QImage>
#include <QPointer>

class GlimWidget;
class QLabel;
class QSlider;
class Sharpener;

/// "Sharpen Image" (tab "3. Add Effects"): a six-step slider chooses how strongly the cut-out is
/// sharpened (0 none, 1 .. 5 the sigma of the unsharp mask's blur).
///
/// Every cut-out from the view's cut-out object and every released slider position leads to one
/// sharpening on a worker (a Sharpener), which replaces any running one: the old one is aborted
/// and waited for, so no stale result arrives after a newer request. The result, or at value 0
/// the cut-out as received, goes out through imageSharpened() (to the highlight brush); the
/// slider's value also goes to the composition document, which sharpens again at final size.
/// "Sharpening image..." shows while a sharpening runs. The view's imageClosed() resets the
/// slider to 0.
///
/// Lives for the whole run on the GUI thread; its Sharpener is a child object.
class SharpenImageTool : public GmTool
{
    Q_OBJECT

public:
    SharpenImageTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    ~SharpenImageTool() override;

    /// Add Effects only.
    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

signals:
    /// The cut-out, sharpened, or as received at value 0 (possibly null).
    void imageSharpened(QImage image);

private slots:
    /// Slider back to 0 (which passes the unsharpened cut-out on).
    void reset();
    /// Replaces the running sharpening by one of the current cut-out and value.
    void performSharpen();
    /// Stores the cut-out and sharpens it from the event loop.
    void setImage(QImage image);

private:
    QWidget *createOptionsWidget();

    QSlider *slider_ = nullptr;
    QLabel *busyLabel_ = nullptr;
    QString toolHelp_;
    QPointer<Sharpener> sharpener_;
    QImage image_;
};
