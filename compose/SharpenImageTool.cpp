/*
 * Turns a slider position into one Sharpener run over the latest cut-out. New cut-outs and
 * released slider values both lead to performSharpen. That function deletes the previous Sharpener
 * before starting the next one. A value of 0, or a missing image, skips the worker and emits the
 * image directly. The slider value is also forwarded to GlimObject.
 */
#include "compose/SharpenImageTool.h"

#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "compose/Sharpener.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace {

const char *const kHelpPage = "adding_effects/sharpening_the_image.htm";
constexpr int kMaxSharpness = 5;

} // namespace

SharpenImageTool::SharpenImageTool(QObject *actionParent, ToolOptions *optionsHost,
                                   GlimWidget *view)
    : GmTool(tr("Sharpen Image"),
             QIcon(cv::picture(QStringLiteral(":/images/tool_sharpen_image.png"))), tr("H"),
             QString(), actionParent, nullptr, nullptr, optionsHost)
{
    toolHelp_ = tr("<p><b>Sharpen Image</b></p><p>Sharpen the appearance of the image.</p>")
        + cv::learnMoreParagraph(QString::fromLatin1(kHelpPage));
    action->setWhatsThis(toolHelp_);
    optionsWidget = createOptionsWidget();

    connect(view, &GlimWidget::imageClosed, this, &SharpenImageTool::reset);
    connect(view->cutOutObject(), &CutOutObject::generatedImageChanged, this,
            &SharpenImageTool::setImage);
}

SharpenImageTool::~SharpenImageTool() = default;

ImageView::ViewTabs SharpenImageTool::supportedViewTabs() const
{
    return ImageView::Effects;
}

ImageView::ViewTab SharpenImageTool::preferredViewTab() const
{
    return ImageView::Effects;
}

void SharpenImageTool::install(GmTool *) { }

void SharpenImageTool::uninstall(GmTool *) { }

QWidget *SharpenImageTool::createOptionsWidget()
{
    auto *pane = new QWidget;
    pane->setWhatsThis(toolHelp_);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, kMaxSharpness);
    slider_->setValue(0);
    // One sharpening per drag, at the release.
    slider_->setTracking(false);
    slider_->setToolTip(tr("Select sharpness level"));
    slider_->setWhatsThis(
        tr("<p><b>Sharpen Level</b></p><p>Increase the sharpness of the appearance of the "
           "object. Move the slider to the right to increase the sharpness.</p><p>Note: It "
           "only works on the object and not the background.</p>")
        + cv::learnMoreParagraph(QString::fromLatin1(kHelpPage)));
    // Connected before the GlimObject forward, and Qt calls slots in connection order, so the
    // sharpening request is made first.
    connect(slider_, &QSlider::valueChanged, this, &SharpenImageTool::performSharpen);
    connect(slider_, &QSlider::valueChanged, GlimObject::instance(), &GlimObject::setSharpenValue);

    busyLabel_ = new QLabel(tr("Sharpening image..."));
    busyLabel_->hide();

    layout->addWidget(new QLabel(tr("Original")));
    layout->addWidget(slider_);
    layout->addWidget(new QLabel(tr("Sharpened Image")));
    layout->addWidget(busyLabel_);
    layout->addStretch(1);
    return pane;
}

void SharpenImageTool::setImage(QImage image)
{
    image_ = image;
    // After the signal that brought the cut-out has reached all its receivers.
    QTimer::singleShot(0, this, &SharpenImageTool::performSharpen);
}

void SharpenImageTool::performSharpen()
{
    // Destroying a Sharpener aborts and waits for its thread. If the Sharpener is already gone,
    // the QPointer is null and nothing is deleted; it also nulls itself after this delete.
    delete sharpener_;
    const int value = slider_->value();
    // A nonzero value with a null image takes the else branch and emits the null image.
    if (value != 0 && !image_.isNull()) {
        sharpener_ = new Sharpener(image_, float(value), this);
        connect(sharpener_, &Sharpener::sharpenImageDone, this, &SharpenImageTool::imageSharpened);
        // A finished Sharpener stays a child of this tool until the next request or the tool's
        // destruction deletes it.
        connect(sharpener_, &Sharpener::sharpenImageDone, busyLabel_, &QWidget::hide);
        busyLabel_->show();
    } else {
        emit imageSharpened(image_);
        busyLabel_->hide();
    }
}

void SharpenImageTool::reset()
{
    // If the slider is already at 0, no valueChanged follows, so nothing is emitted.
    slider_->setValue(0);
}
