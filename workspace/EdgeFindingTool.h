#pragma once

#include "workspace/GmTool.h"

#include <memory>

class EdgeDetectionOptions;

/// "Edge Finding Options" (F): puts the number of edges and the edge width threshold of the
/// image's edge-finding panel into the tool options panel. It does nothing on the canvas.
///
/// The tool owns the panel (made, attached to the document model, when the tool is made, so it
/// must exist before the first image opens) and deletes it before the base deletes the pane.
/// GUI thread only.
class EdgeFindingTool : public GmTool
{
    Q_OBJECT

public:
    /// `actionParent` null means the shared action group; `optionsHost` null ToolOptions::instance.
    EdgeFindingTool(QObject *actionParent, ToolOptions *optionsHost);
    ~EdgeFindingTool() override;

    /// The panel behind the pane; the tool owns it.
    EdgeDetectionOptions *optionsPanel() const;

    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

protected:
    /// Builds the pane: the edge-count row, a separator, the width row and a stretch.
    virtual QWidget *createOptionsWidget();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
