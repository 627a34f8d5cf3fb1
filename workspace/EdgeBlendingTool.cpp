/*
 * Builds the Edge Blending Options tool, which only hosts a pane of edge-blending controls in the
 * tool options panel. The constructor makes a persistable blend panel and wraps its width and
 * ratio groups in a two-group pane. The destructor deletes that panel before the base class
 * deletes the pane.
 */
#include "workspace/EdgeBlendingTool.h"

#include "workspace/CommonBlendOptsWidget.h"
#include "workspace/HelpText.h"
#include "workspace/OptionsPane.h"

struct EdgeBlendingTool::Private
{
    CommonBlendOptsWidget *panel = nullptr;
};

EdgeBlendingTool::EdgeBlendingTool(QObject *actionParent, ToolOptions *optionsHost)
    : GmTool(tr("Edge Blending Options"), QIcon(QStringLiteral(":glim/tool_edge_blending.png")),
             tr("O"),
             tr("<p><b>Edge Blending Options</b></p><p>Use to change the width and type of edge "
                "blending.</p>")
                 + cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/edge_blending.htm")),
             actionParent, nullptr, nullptr, optionsHost),
      d(std::make_unique<Private>())
{
    // The qualified call makes it explicit that this class's version runs; during construction a
    // virtual call would not reach a subclass override anyway.
    optionsWidget = EdgeBlendingTool::createOptionsWidget();
}

EdgeBlendingTool::~EdgeBlendingTool()
{
    // The panel decides whether its controls save themselves, so it goes before the pane.
    delete d->panel;
}

CommonBlendOptsWidget *EdgeBlendingTool::optionsPanel() const
{
    return d->panel;
}

QWidget *EdgeBlendingTool::createOptionsWidget()
{
    // The panel is made without a parent; the tool owns it through d and deletes it in its
    // destructor, while the pane holds only the panel's two groups.
    d->panel = new CommonBlendOptsWidget(PanelPersistence::Persistable);
    return cv::twoGroupPane(d->panel->blendWidthGroup(), d->panel->blendRatioGroup());
}

// Installing and uninstalling do nothing, because the tool changes nothing on the canvas.
void EdgeBlendingTool::install(GmTool *) { }

void EdgeBlendingTool::uninstall(GmTool *) { }
