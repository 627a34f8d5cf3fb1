/*
 * Pane of the "Improve Foreground Quality" tool: a slider from none to maximum background
 * compression, the document's maximum file size widget, and a label with the final JPEG's size.
 * The slider's value goes straight to GlimObject::setCompressBackground, so the tool keeps no copy
 * of it. The document's startedImageProcessing starts a timer that animates "Calculating..." in
 * the label; its updateImage stops the timer and shows the new size, so the two signals always
 * alternate what the label shows. Closing the image sets the slider back to none.
 */
#include "compose/CompressTool.h"

#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"
#include "workspace/VerticalSeparator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimerEvent>

namespace {

// The slider runs from 0 (no compression) to this value.
constexpr int kMaximumCompression = 5;
constexpr int kBytesPerKilobyte = 1024;
constexpr int kMostDots = 3;
constexpr int kLabelSpacing = 5;

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("final_image/improving_foreground_quality.htm"));
}

} // namespace

CompressTool::CompressTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view)
    : GmTool(tr("Improve Foreground Quality"),
             QIcon(cv::picture(QStringLiteral(":images/tool_compress.png"))), tr("I"), QString(),
             actionParent, nullptr, nullptr, optionsHost),
      view(view),
      whatsThisText(tr("<p><b>Improve Foreground Quality</b></p><p>When encountering poor object "
                       "quality due to high levels of compression, improve the quality of the "
                       "foreground by compressing the background further.</p>")
                    + learnMore())
{
    if (action != nullptr)
        action->setWhatsThis(whatsThisText);
    // The pane is built before the document's signals are connected, so the label already exists
    // when finalImageChanged first runs.
    optionsWidget = createOptionsWidget();

    GlimObject *document = GlimObject::instance();
    connect(view, &GlimWidget::imageClosed, this, &CompressTool::reset);
    connect(document, &GlimObject::updateImage, this, &CompressTool::finalImageChanged);
    connect(document, &GlimObject::startedImageProcessing, this,
            &CompressTool::imageProcessingStarted);
    setEnabledSlot();
}

CompressTool::~CompressTool() = default;

QWidget *CompressTool::createOptionsWidget()
{
    slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, kMaximumCompression);
    slider->setValue(0);
    // Without tracking, valueChanged comes only when the handle is released, so a drag gives the
    // document one new level, not one per step.
    slider->setTracking(false);
    slider->setToolTip(tr("Set the compression level of the background image"));
    slider->setWhatsThis(tr("<p><b>Background Compression</b></p><p>Increase background "
                            "compression to improve foreground quality.</p><p>Note: this only "
                            "works when object quality is compromised by high levels of "
                            "compression.</p>")
                         + learnMore());
    connect(slider, &QSlider::valueChanged, GlimObject::instance(),
            &GlimObject::setCompressBackground);

    sizeLabel = new QLabel;
    sizeLabel->setToolTip(tr("Actual file size of the generated image"));
    sizeLabel->setWhatsThis(tr("<p><b>Final Image Size</b></p><p>Improve the appearance of the "
                               "image by increasing the file size.</p>")
                            + learnMore());
    // Fills the label right away with the size of the current final JPEG.
    finalImageChanged();

    auto *page = new QWidget;
    page->setWhatsThis(whatsThisText);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Background Compression:")));
    layout->addSpacing(kLabelSpacing);
    layout->addWidget(new QLabel(tr("None")));
    layout->addWidget(slider);
    layout->addWidget(new QLabel(tr("Maximum")));
    layout->addWidget(cv::verticalSeparator());
    layout->addWidget(GlimObject::instance()->maxFileSizeWidget());
    layout->addWidget(new QLabel(tr("Size of final image:")));
    layout->addWidget(sizeLabel);
    layout->addStretch(1);
    return page;
}

ImageView::ViewTabs CompressTool::supportedViewTabs() const
{
    return ImageView::Final;
}

ImageView::ViewTab CompressTool::preferredViewTab() const
{
    return ImageView::Final;
}

// The tool puts nothing into the scene, so there is nothing to show or hide.
void CompressTool::install(GmTool *) { }

void CompressTool::uninstall(GmTool *) { }

void CompressTool::reset()
{
    // setValue emits valueChanged even without tracking, so the document also gets the level 0.
    if (!slider.isNull())
        slider->setValue(0);
}

void CompressTool::finalImageChanged()
{
    // The new size replaces the animation, so the timer stops first.
    if (timerId != -1) {
        killTimer(timerId);
        timerId = -1;
    }
    if (sizeLabel.isNull())
        return;
    const qint64 bytes = GlimObject::instance()->finalJpeg().size();
    // Rounds up: 1 byte shows 1 KB, 1024 bytes 1 KB, 1025 bytes 2 KB; %L1 groups digits by the
    // locale.
    sizeLabel->setText(tr("%L1 KB").arg((bytes + kBytesPerKilobyte - 1) / kBytesPerKilobyte));
}

void CompressTool::imageProcessingStarted()
{
    // A second start while the timer runs keeps that timer but starts the dots again from none.
    if (timerId == -1)
        timerId = startTimer(calculatingIntervalMs);
    dotCount = 0;
}

void CompressTool::timerEvent(QTimerEvent *event)
{
    // Timers this tool did not start go to the base class.
    if (event->timerId() != timerId) {
        GmTool::timerEvent(event);
        return;
    }
    // The text goes from "Calculating" through one, two and three dots, then back to none.
    if (!sizeLabel.isNull())
        sizeLabel->setText(tr("<big>Calculating%1</big>").arg(QString(dotCount, QLatin1Char('.'))));
    ++dotCount;
    if (dotCount > kMostDots)
        dotCount = 0;
}
