/*
 * Builds the Edge Finding Options tool, which only hosts the edge-count and edge-width rows of an
 * edge-detection panel in the tool options panel. The constructor makes the persistable panel,
 * which attaches to the document model as it is made, and wraps its two rows in a two-group pane.
 * The destructor deletes the panel first, so it decides how its controls save before the base
 * class deletes the pane.
 */
#include "workspace/EdgeFindingTool.h"

#include "workspace/EdgeDetectionOptions.h"
#include "workspace/HelpText.h"
#include "workspace/OptionsPane.h"

struct EdgeFindingTool::Private
{
    EdgeDetectionOptions *panel = nullptr;
};

EdgeFindingTool::EdgeFindingTool(QObject *actionParent, ToolOptions *optionsHost)
    : GmTool(tr("Edge Finding Options"), QIcon(QStringLiteral(":glim/tool_edge_finding.png")),
             tr("F"),
             tr("<p><b>Edge Finding Options</b></p><p>Increase or reduce the number of <b>Delete "
                "Edges</b> in the image.</p>")
                 + cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/edge_finding.htm")),
             actionParent, nullptr, nullptr, optionsHost),
      d(std::make_unique<Private>())
{
    // The qualified call makes it explicit that this class's version runs; during construction a
    // virtual call would not reach a subclass override anyway.
    optionsWidget = EdgeFindingTool::createOptionsWidget();
}

EdgeFindingTool::~EdgeFindingTool()
{
    // The panel decides whether its controls save themselves, so it goes before the pane.
    delete d->panel;
}

EdgeDetectionOptions *EdgeFindingTool::optionsPanel() const
{
    return d->panel;
}

QWidget *EdgeFindingTool::createOptionsWidget()
{
    // The panel is made without a parent and the tool deletes it; its two rows are parentless, so
    // they go into the pane.
    d->panel = new EdgeDetectionOptions(PanelPersistence::Persistable);
    return cv::twoGroupPane(d->panel->sensitivityGroup(), d->panel->widthGroup());
}

// Installing and uninstalling do nothing, because the tool changes nothing on the canvas.
void EdgeFindingTool::install(GmTool *) { }

void EdgeFindingTool::uninstall(GmTool *) { }
