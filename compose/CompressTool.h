#pragma once

#include "workspace/GmTool.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>

class GlimWidget;

/// "Improve Foreground Quality" (shortcut "I"), the one tool of the "4. Final Image" tab. Its
/// options page holds the background compression slider (0 .. 5, the sigma of the blur applied
/// to the background before encoding, taken when the handle is released), the document's
/// "Max File Size:" row and the size of the final JPEG in kilobytes, rounded up ("%L1 KB"). While
/// the document computes a new picture the size reads "Calculating" with 0 to 3 dots, one more
/// every 400 ms. Closing the image (the view's imageClosed) puts the slider back to 0. The tool
/// keeps its state in memory only.
///
/// The tool deletes its options page if the page still exists. GUI thread only.
class CompressTool : public GmTool
{
    Q_OBJECT

public:
    /// The animation's step.
    static constexpr int calculatingIntervalMs = 400;

    /// `view` (not owned) announces the image's close.
    CompressTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    ~CompressTool() override;

    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

    /// Builds the options page; called once, by the constructor.
    virtual QWidget *createOptionsWidget();

protected:
    /// One step of the Calculating animation.
    void timerEvent(QTimerEvent *event) override;

private slots:
    void reset();
    /// Stops the animation and shows the final JPEG's size.
    void finalImageChanged();
    /// Starts the animation (its dots from none again).
    void imageProcessingStarted();

private:
    GlimWidget *view;
    // The page, and with it these, may die in the options panel before the tool.
    QPointer<QSlider> slider;
    QPointer<QLabel> sizeLabel;
    QString whatsThisText;
    int dotCount = 0;
    int timerId = -1;
};
