/*
 * A preview tool that only clears GmTool's drag state when it is installed and when it is
 * uninstalled.
 */
#include "workspace/TestRenderTool.h"

TestRenderTool::TestRenderTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : GmTool(tr("Preview Cut-out"), QIcon(), tr("T"), QString(), actionParent, menu, nullptr,
             optionsHost)
{
}

TestRenderTool::~TestRenderTool() = default;

void TestRenderTool::install(GmTool *)
{
    resetDragState();
}

void TestRenderTool::uninstall(GmTool *)
{
    resetDragState();
}
