/*
 * Defines the Delete Local brush: a SelectTool with delete status in Local mode, where a stroke
 * flood-fills up to the delete edges of the image's analysis. It differs from the exact delete
 * brush only in mode, shortcut, help text and in using the strength. The strength sets how far the
 * fill grows.
 */
#include "workspace/DeleteLocalTool.h"

#include "engine/interface/NyEngine.h"
#include "model/NamedColors.h"
#include "workspace/Pictures.h"

DeleteLocalTool::DeleteLocalTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : SelectTool(NyStatusDelete, Local, tr("Delete Local Brush"),
                 QIcon(cv::picture(QStringLiteral(":/images/tool_delete_local.png"))),
                 tr("Shift+D"), QString(), actionParent, menu, nullptr, optionsHost)
{
    action->setWhatsThis(brushWhatsThis(
        tr("<p><b>Delete Local Brush</b></p>"),
        tr("<p>Flood-fills <b>Delete</b> up to the <b>Delete Edges</b>. Where painted "
           "it will show as a red overlay on your image.</p><p>See the affect of "
           "painting <b>Delete</b> in the <b>Vistrel Viewer.</b></p><p>Notice that at "
           "the edges of <b>Delete</b> you have blue <b>Blend</b>. That is because all "
           "the edges of the parts not deleted (i.e., your product) have to blend with "
           "the new background that you will choose later.</p><p>The <b>Brush "
           "Strength</b> determines how much of the image will be covered. Increase the "
           "strength to cover more area.</p>")));
    // This is the shared brush panel; because usesStrength returns true, its strength row is
    // enabled while this brush is current.
    optionsWidget = brushPanel();
}

// The outline reuses the stroke colour, so brush outline and painted delete look alike.
QColor DeleteLocalTool::outlineColour() const
{
    return strokeColour();
}

QColor DeleteLocalTool::strokeColour() const
{
    return namedColour(namedcolors::DeleteMask);
}

// True enables the strength row, which sets how much of the image the flood fill covers.
bool DeleteLocalTool::usesStrength() const
{
    return true;
}
