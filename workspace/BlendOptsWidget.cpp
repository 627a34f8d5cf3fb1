/*
 * Builds a blending panel's controls at most once and then loads them: a persistable panel with
 * the persist preference on writes its controls into the model's blending record, and any other
 * panel shows that record.
 */
#include "workspace/BlendOptsWidget.h"

#include "model/BlendingStuff.h"
#include "model/GmModel.h"
#include "model/ShellServices.h"

#include <QVBoxLayout>

BlendOptsWidget::BlendOptsWidget(PanelPersistence persistence)
    : persistence(persistence), title(tr("Edge Blending"))
{
}

BlendOptsWidget::~BlendOptsWidget() = default;

void BlendOptsWidget::ensureBuilt()
{
    // The layout made below marks the panel as built, even when buildControls leaves it empty.
    if (layout() != nullptr)
        return;
    auto *panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    buildControls(panelLayout);
    if (savesControls())
        storeValues(&imageRecord());
    else
        showValues(&imageRecord());
}

bool BlendOptsWidget::savesControls() const
{
    const ShellServices *shell = ShellServices::instance();
    return persistence == PanelPersistence::Persistable && shell != nullptr
        && shell->persistOptions();
}

BlendOptions &BlendOptsWidget::imageRecord()
{
    return GmModel::instance().blendingStuff()->options;
}
