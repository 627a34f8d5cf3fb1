/*
 * Implements the fallback tool, which does nothing on any tab, and the static lookup of the last
 * NoTool built.
 */
#include "workspace/NoTool.h"

#include <QLabel>

namespace {
// A QPointer, so instance() returns null once that tool is destroyed.
QPointer<NoTool> registeredNoTool;
}

NoTool::NoTool(ToolOptions *optionsHost)
    : GmTool(tr("No Tool"), QIcon(), QString(), QString(), nullptr, nullptr, nullptr, optionsHost)
{
    registeredNoTool = this;
    optionsWidget = new QLabel(QString());
    setEnabledSlot();
}

NoTool::~NoTool() = default;

NoTool *NoTool::instance()
{
    return registeredNoTool;
}

void NoTool::selectDefaultTool()
{
    GmTool *current = currentTool();
    // An enabled current tool stays in place.
    if (current && current->isEnabled())
        return;
    if (NoTool *none = instance())
        none->installSlot();
}

ImageView::ViewTabs NoTool::supportedViewTabs() const
{
    return ImageView::AllViewTabs;
}

bool NoTool::isEnabled() const
{
    return true;
}

void NoTool::install(GmTool *)
{
    resetDragState();
}

void NoTool::uninstall(GmTool *)
{
    resetDragState();
}
