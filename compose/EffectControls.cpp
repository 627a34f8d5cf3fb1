/*
 * Builds preconfigured sliders for the effect tools' option panes.
 */
#include "compose/EffectControls.h"

#include "workspace/HelpText.h"

#include <QSlider>

namespace effectcontrols {

QSlider *horizontalSlider(int minimum, int maximum, const QString &toolTip,
                          const QString &whatsThis, const QString &helpPage)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setToolTip(toolTip);
    // The learn-more paragraph for helpPage is appended after the given What's This text.
    slider->setWhatsThis(whatsThis + cv::learnMoreParagraph(helpPage));
    return slider;
}

} // namespace effectcontrols
