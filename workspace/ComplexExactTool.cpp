/*
 * Defines the Blend Exact brush, a SelectTool built with NyStatusBlend and Exact under the
 * shortcut B, whose outline and stroke use the named blend-mask colour. It takes the shared brush
 * panel as its options page and turns off the strength row.
 */
#include "workspace/ComplexExactTool.h"

#include "engine/interface/NyEngine.h"
#include "model/NamedColors.h"
#include "workspace/Pictures.h"

ComplexExactTool::ComplexExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : SelectTool(NyStatusBlend, Exact, tr("Blend Exact Brush"),
                 QIcon(cv::picture(QStringLiteral(":/images/tool_complex_exact.png"))), tr("B"),
                 QString(), actionParent, menu, nullptr, optionsHost)
{
    action->setWhatsThis(brushWhatsThis(
        tr("<p><b>Blend Exact Brush</b></p>"),
        tr("<p>Paints <b>Blend</b> over a precise area. Blend lies between those areas "
           "you want to keep and those you wish to delete.</p><p>See the affect of "
           "painting <b>Blend</b> in the <b>Vistrel Viewer.</b></p><p><b>Blend</b> "
           "separates the old background colors in your image from the edges of your "
           "product or object so you get a natural fit when placing the product over a "
           "new background later.</p>")));
    // Builds the shared panel with this brush as its owner if no other brush has built it yet.
    optionsWidget = brushPanel();
}

QColor ComplexExactTool::outlineColour() const
{
    // The outline uses the stroke colour, so the cursor shows what will be painted.
    return strokeColour();
}

QColor ComplexExactTool::strokeColour() const
{
    return namedColour(namedcolors::BlendMask);
}

bool ComplexExactTool::usesStrength() const
{
    // install reads this, so the strength row is greyed out while this brush is current.
    return false;
}
