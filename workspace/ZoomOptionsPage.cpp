/*
 * Builds the shared zoom options row: two buttons and a labelled slider, laid out left to right in
 * a new unparented widget. Each control gets a translated tool tip and help text that ends with
 * the same learn-more paragraph.
 */
#include "workspace/ZoomOptionsPage.h"

#include "workspace/HelpText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Translates in the ZoomTool context, so these strings share that tool's translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("ZoomTool", text);
}

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/zoom_and_pan.htm"));
}

} // namespace

ZoomOptionsPage::ZoomOptionsPage(const QString &fitScreenToolTip, int sliderValue)
    : page(new QWidget)
{
    auto *layout = new QHBoxLayout(page);
    // Zero margins, so the row adds no padding of its own around the controls.
    layout->setContentsMargins(0, 0, 0, 0);

    actualPixels = new QPushButton(tr("Actual Pixels"));
    actualPixels->setToolTip(tr("Show image with no zoom"));
    actualPixels->setWhatsThis(tr("<p><b>Actual Pixels</b></p><p>Shows your image in its original "
                                  "form, with no zoom.</p>")
                               + learnMore());
    layout->addWidget(actualPixels);

    fitScreen = new QPushButton(tr("Fit Screen"));
    fitScreen->setToolTip(fitScreenToolTip);
    fitScreen->setWhatsThis(tr("<p><b>Fit Screen</b></p><p>Adjusts the size of your image, "
                               "automatically, to fit on your screen.</p>")
                            + learnMore());
    layout->addWidget(fitScreen);

    layout->addWidget(new QLabel(tr("Zoom level:")));

    slider = new QSlider(Qt::Horizontal);
    slider->setMinimumWidth(sliderMinimumWidth);
    slider->setRange(sliderMinimum, sliderMaximum);
    // The value is set after the range, so QSlider clamps any value outside -25 to 25 to the
    // nearer end.
    slider->setValue(sliderValue);
    slider->setToolTip(tr("Adjust zoom level"));
    slider->setWhatsThis(tr("<p><b>Zoom Level</b></p><p>Drag the slider to adjust the zooming; "
                            "left to zoom out, right to zoom in.</p>")
                         + learnMore());
    layout->addWidget(slider);
    // The stretch takes the leftover width, so the controls stay packed at the left.
    layout->addStretch(1);
}
