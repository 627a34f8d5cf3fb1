#pragma once

#include "workspace/GmTool.h"

/// The tool that is current when no other is: "No Tool". It works on every tab, is always
/// enabled, does nothing with the mouse or keys, and its action is in the shared group but in no
/// menu or bar. Its options page is an empty label. `instance` is the last one made while it
/// lives. GUI thread only.
class NoTool : public GmTool
{
    Q_OBJECT

public:
    explicit NoTool(ToolOptions *optionsHost = nullptr);
    ~NoTool() override;

    /// The main window's NoTool, or null when none exists.
    static NoTool *instance();
    /// What a window that hosts the tools does when a tool was refused: keeps the current tool
    /// while it is enabled, otherwise installs the NoTool (nothing when none exists).
    static void selectDefaultTool();

    ImageView::ViewTabs supportedViewTabs() const override;
    bool isEnabled() const override;
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;
};
