/*
 * Builds the view-options row. A persistent edge check box turns clicks into modified and
 * showVectorEdges. A persistent opacity slider, with a percentage label, turns value changes into
 * opacityChanged and, through a MaskOpacity adapter, into the model's opacity change. The newest
 * panel is registered for instance. While the box is disabled, its checked state is kept in
 * file-level variables and restored when it is enabled again.
 */
#include "workspace/ViewOptions.h"

#include "model/MaskOpacity.h"
#include "workspace/HelpText.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace {

// Guarded, so instance gives null once the registered panel is destroyed.
QPointer<ViewOptions> registeredPanel;
/// The box's state saved while it is disabled; shared by every panel of the process.
bool rememberedShowEdges = false;
// False until the first enable or disable change, when the box's state at that moment becomes the
// remembered one.
bool rememberedShowEdgesSet = false;

/// The slider as the model's mask-opacity setting.
class SliderMaskOpacity : public MaskOpacity
{
public:
    SliderMaskOpacity(QSlider *slider, QObject *parent) : MaskOpacity(parent), slider(slider)
    {
        // Every slider move is reported as a change of the mask opacity.
        connect(slider, &QSlider::valueChanged, this, &MaskOpacity::changed);
    }

    double fraction() const override
    {
        const int span = slider->maximum() - slider->minimum();
        // Maps the slider's range onto 0 to 1: a range of 0 to 200 with value 50 gives 0.25; an
        // empty range gives 0.
        return span > 0 ? double(slider->value() - slider->minimum()) / span : 0.0;
    }

private:
    QSlider *slider;
};

} // namespace

ViewOptions::ViewOptions()
{
    setObjectName(tr("View Options"));
    layout = new QHBoxLayout(this);
    layout->setSpacing(layoutSpacing);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString edgesCaption = tr("Show Delete Edges");
    showEdgesBox = new PersistentCheckBox(edgesCaption, tr("ViewOptions"), true, false);
    showEdgesBox->setToolTip(tr("Show edges found with current Edge Finding settings"));
    showEdgesBox->setWhatsThis(
        tr("<p><b>%1</b> (F2)</p><p>Shows the natural edges in the image.</p><p>Objects will be "
           "flood-filled to their edges when you use the <b>Delete</b><b>Local Brush</b>.</p><p>"
           "Check / uncheck the tick box to show / hide the <b>Delete Edges</b>.</p><p>The brush "
           "will work in the same manner independently of whether edges are shown.</p><p><b><i>"
           "Consider:</i></b>Hiding the edges when working with lots of small objects.</p>")
            .arg(edgesCaption));
    layout->addWidget(showEdgesBox);
    // Only clicks are reported; setChecked from code emits no clicked signal.
    connect(showEdgesBox, &QCheckBox::clicked, this, &ViewOptions::modified);
    connect(showEdgesBox, &QCheckBox::clicked, this, &ViewOptions::showVectorEdgesSlot);

    auto *separator = new QFrame;
    separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    layout->addWidget(separator);

    const QString opacityCaption = tr("Opacity");
    opacitySlider = new PersistentSlider(opacityCaption, tr("ViewOptions"), defaultOpacity, false);
    opacitySlider->setOrientation(Qt::Horizontal);
    opacitySlider->setRange(opacityMinimum, opacityMaximum);
    opacitySlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    opacityLabel = new QLabel;
    connect(opacitySlider, &QSlider::valueChanged, this, &ViewOptions::updateMaskLabel);
    // The label is as wide as its widest text from the start, so it never narrows.
    updateMaskLabel(opacityMaximum);
    opacityLabel->setMinimumSize(opacityLabel->sizeHint());
    updateMaskLabel(opacitySlider->value());

    const QString opacityTip = tr("Adjust opacity of mask(s)");
    const QString opacityHelp
        = tr("<p><b>%1</b></p><p>Lower the opacity to allow more of the underlying image to show "
             "through the mask.</p><p><b><i>Consider:</i></b>Using a nearly opaque mask can help "
             "you spot unmasked areas.</p><p>Increasing the transparency to see the underlying "
             "image.</p>")
              .arg(opacityCaption)
        + cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/deleting_backgrounds.htm"));
    for (QWidget *widget :
         {static_cast<QWidget *>(opacityLabel), static_cast<QWidget *>(opacitySlider)}) {
        widget->setToolTip(opacityTip);
        widget->setWhatsThis(opacityHelp);
        layout->addWidget(widget);
    }
    connect(opacitySlider, &QSlider::valueChanged, this, &ViewOptions::opacityChanged);

    maskOpacity = new SliderMaskOpacity(opacitySlider, this);
    // The newest panel replaces any earlier one as the instance.
    registeredPanel = this;
}

ViewOptions::~ViewOptions() = default;

ViewOptions *ViewOptions::instance()
{
    return registeredPanel;
}

bool ViewOptions::vectorEdgesShown() const
{
    return showEdgesBox != nullptr && showEdgesBox->isChecked();
}

void ViewOptions::setShowVectorEdges(bool show)
{
    // Changes the box without emitting modified or showVectorEdges, which follow clicks only.
    showEdgesBox->setChecked(show);
}

void ViewOptions::setShowVectorEdgesEnabled(bool enabled)
{
    // Returns at once when the state would not change, so repeated calls never overwrite the
    // remembered state.
    if (showEdgesBox == nullptr || showEdgesBox->isEnabled() == enabled)
        return;
    if (!rememberedShowEdgesSet) {
        rememberedShowEdges = showEdgesBox->isChecked();
        rememberedShowEdgesSet = true;
    }
    if (enabled) {
        // Re-enabling restores the state saved at the last disable, or the one taken at the first
        // call.
        showEdgesBox->setChecked(rememberedShowEdges);
    } else {
        // Example: disabling a checked box saves true and unchecks it; enabling it later checks it
        // again.
        rememberedShowEdges = showEdgesBox->isChecked();
        showEdgesBox->setChecked(false);
    }
    showEdgesBox->setEnabled(enabled);
}

void ViewOptions::showVectorEdgesSlot(bool show)
{
    emit showVectorEdges(show);
}

void ViewOptions::updateMaskLabel(int value)
{
    const int percent = value * 100 / opacitySlider->maximum();
    // The percentage is an integer and truncated: with a maximum of 200, value 150 shows "Opacity:
    // 75%", and 151 also shows 75%.
    opacityLabel->setText(QStringLiteral("%1: %2%").arg(tr("Opacity")).arg(percent));
}
