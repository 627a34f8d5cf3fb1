/*
 * Defines the Erase Exact brush: a SelectTool with keep status in Exact mode, so a stroke removes
 * delete and blend marks on exactly its own pixels. It uses the shared brush panel with strength
 * disabled, and it draws its stroke and outline in one fixed colour.
 */
#include "workspace/EraseExactTool.h"

#include "engine/interface/NyEngine.h"
#include "workspace/Pictures.h"

namespace {

// These are the red, green and blue components of the erase colour, with blue slightly above the
// other two.
constexpr int eraseGrey = 160;
constexpr int eraseGreyBlue = 164;

} // namespace

EraseExactTool::EraseExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : SelectTool(NyStatusKeep, Exact, tr("Erase Exact Brush"),
                 QIcon(cv::picture(QStringLiteral(":/images/tool_erase_exact.png"))), tr("E"),
                 QString(), actionParent, menu, nullptr, optionsHost)
{
    action->setWhatsThis(brushWhatsThis(
        tr("<p><b>Erase Exact Brush</b></p>"),
        tr("<p>Paint over an area of <b>Delete or Blend</b> you want to erase to reveal "
           "the underlying image.</p><p>See the affect of using <b>Erase</b> in the "
           "<b>Vistrel Viewer.</b>")));
    optionsWidget = brushPanel();
}

QColor EraseExactTool::outlineColour() const
{
    return strokeColour();
}

QColor EraseExactTool::strokeColour() const
{
    return QColor(eraseGrey, eraseGrey, eraseGreyBlue);
}

// An exact stroke has no fill to grow, so the strength row stays disabled.
bool EraseExactTool::usesStrength() const
{
    return false;
}
