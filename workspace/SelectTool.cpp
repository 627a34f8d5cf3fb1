/*
 * Implements the masking brush: BrushingTool paints into a GmBrushing between beginStroke and
 * endStroke, which then goes to the model as one NyCmdSelect. The overwrite hooks build the
 * command's from-mask, and status and scope come from the constructor; subclasses may override any
 * of them.
 */
#include "workspace/SelectTool.h"

#include "engine/interface/NyEngine.h"
#include "model/Brushing.h"
#include "model/CvSourceImage.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/NamedColors.h"
#include "model/NyCmdSelect.h"
#include "model/SegmentationStuff.h"
#include "model/ShellServices.h"
#include "workspace/HelpText.h"

SelectTool::SelectTool(int status, int scope, const QString &name, const QIcon &icon,
                       const QString &shortcut, const QString &whatsThis, QObject *actionParent,
                       QWidget *menu, QObject *bar, ToolOptions *optionsHost)
    : BrushingTool(name, icon, shortcut, whatsThis, actionParent, menu, bar, optionsHost),
      status_(status), scope_(scope)
{
    setEnabledSlot();
}

int SelectTool::status() const
{
    return status_;
}

int SelectTool::scope() const
{
    return scope_;
}

bool SelectTool::mayOverwriteKeep() const
{
    return true;
}

bool SelectTool::mayOverwriteDelete() const
{
    return true;
}

bool SelectTool::mayOverwriteBlend() const
{
    return true;
}

bool SelectTool::needsSegmentation() const
{
    return scope() != Exact;
}

bool SelectTool::isEnabled() const
{
    if (!GmTool::isEnabled())
        return false;
    if (!needsSegmentation())
        return true;
    const SegmentationStuff *edges = GmModel::instance().segmentationStuff();
    // A running analysis is enough, so a local stroke can start before the edges are ready.
    return edges != nullptr && (edges->hasAnalysis() || !edges->runningAnalysis.isNull());
}

Brushing *SelectTool::beginStroke(ImagePointF)
{
    // A reused stroke keeps the colour it was made with.
    if (stroke != nullptr)
        stroke->brushing().clear();
    else
        stroke = new GmBrushing(strokeColour());
    return &stroke->brushing();
}

void SelectTool::endStroke()
{
    GmBrushing *finished = stroke;
    // Cleared first so the next beginStroke makes a new GmBrushing instead of reusing the one
    // handed to the command.
    stroke = nullptr;
    if (finished == nullptr)
        return;
    const ImageRectF painted = finished->brushing().boundingRect();
    // A box with no width or no height, or a NaN side, counts as nothing painted, so no command is
    // made.
    if (!(painted.width > 0 && painted.height > 0)) {
        delete finished;
        return;
    }
    // Each permission adds its status bit to the unassigned class; with all three set, the command
    // may repaint every class.
    unsigned char from = NyStatusUnassigned;
    if (mayOverwriteKeep())
        from |= NyStatusKeep;
    if (mayOverwriteDelete())
        from |= NyStatusDelete;
    if (mayOverwriteBlend())
        from |= NyStatusBlend;
    GmModel &model = GmModel::instance();
    model.submit(new NyCmdSelect(&model, finished, from, status(), scope()));
}

QColor SelectTool::namedColour(int index)
{
    const namedcolors::Entry &entry = namedcolors::table[index];
    const ShellServices *services = ShellServices::instance();
    const QColor colour
        = services != nullptr ? services->namedColor(QString::fromLatin1(entry.keyName)) : QColor();
    // An invalid colour, including the empty QColor used when there are no services, falls back to
    // the table's default.
    return colour.isValid() ? colour : QColor::fromRgb(entry.defaultColor);
}

QString SelectTool::brushWhatsThis(const QString &title, const QString &body)
{
    return title + body
        + cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/using_brushes.htm"));
}
