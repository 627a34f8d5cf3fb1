/*
 * Defines the Delete Exact brush as a SelectTool set up with delete status and Exact mode, its
 * icon and the D shortcut; the base class does the painting. The overrides only choose colours and
 * turn strength off, and the constructor adds the help text and takes the shared brush panel as
 * its options page.
 */
#include "workspace/DeleteExactTool.h"

#include "engine/interface/NyEngine.h"
#include "model/NamedColors.h"
#include "workspace/Pictures.h"

DeleteExactTool::DeleteExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : SelectTool(NyStatusDelete, Exact, tr("Delete Exact Brush"),
                 QIcon(cv::picture(QStringLiteral(":/images/tool_delete_exact.png"))), tr("D"),
                 QString(), actionParent, menu, nullptr, optionsHost)
{
    action->setWhatsThis(brushWhatsThis(
        tr("<p><b>Delete Exact Brush</b></p>"),
        tr("<p>Paints <b>Delete</b> over a precise area. Where painted it will show as "
           "a red overlay on your image. See the affect of painting <b>Delete</b> in "
           "the <b>Vistrel Viewer.</b></p><p>Notice that at the edges of <b>Delete</b> "
           "you have blue <b>Blend</b>. That is because all the edges of the parts not "
           "deleted (i.e., your product) have to blend with the new background that you "
           "will choose later.</p>")));
    // This is the same brush panel the other brushes use; usesStrength decides whether its
    // strength row is enabled while this brush is current.
    optionsWidget = brushPanel();
}

// The outline around the brush uses the stroke colour, so both follow the named Delete Mask
// colour.
QColor DeleteExactTool::outlineColour() const
{
    return strokeColour();
}

QColor DeleteExactTool::strokeColour() const
{
    return namedColour(namedcolors::DeleteMask);
}

// False disables the strength row, because an exact stroke covers only its own pixels and has no
// fill to grow.
bool DeleteExactTool::usesStrength() const
{
    return false;
}
