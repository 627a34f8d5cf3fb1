#pragma once

#include "workspace/GmTool.h"

/// "Preview Cut-out" (T): a Workspace tool with no options page that keeps every GmTool
/// default; no shell shows its action. GUI thread only.
class TestRenderTool : public GmTool
{
    Q_OBJECT

public:
    /// `actionParent` null means the shared action group; `menu` may be null; `optionsHost` null
    /// means ToolOptions::instance.
    TestRenderTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost);
    ~TestRenderTool() override;

    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;
};
