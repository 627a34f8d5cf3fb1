#pragma once

#include "workspace/GmTool.h"

#include <memory>

class CommonBlendOptsWidget;

/// "Edge Blending Options" (O): puts the blend width and the Feather to Smart ratio of the
/// image's edge-blending panel into the tool options panel. It does nothing on the canvas.
///
/// The tool owns the panel and deletes it before the base deletes the pane. GUI thread only.
class EdgeBlendingTool : public GmTool
{
    Q_OBJECT

public:
    /// `actionParent` null means the shared action group; `optionsHost` null ToolOptions::instance.
    EdgeBlendingTool(QObject *actionParent, ToolOptions *optionsHost);
    ~EdgeBlendingTool() override;

    /// The panel behind the pane; the tool owns it.
    CommonBlendOptsWidget *optionsPanel() const;

    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

protected:
    /// Builds the pane: the blend-width row, a separator, the ratio row and a stretch.
    virtual QWidget *createOptionsWidget();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
