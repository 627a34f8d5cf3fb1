/*
 * Marks statuses in the engine's status image, either for a rasterised brush stroke or across the
 * whole image. prepare() picks the sessions and status image on the GUI thread. execute() opens an
 * undo step and selects on the worker, then optionally auto-blends and despeckles. finish() raises
 * a library failure, shows the missing-segmentation tip and repaints. Engine calls report through
 * nymask::progressCallback, so a cancel request can stop them.
 */
#include "model/NyCmdSelect.h"

#include "model/BlendingStuff.h"
#include "model/BrushSettings.h"
#include "model/CvSourceImage.h"
#include "model/EngineApi.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "model/TipSink.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPen>

namespace {

// Only the whole-image constructor uses it; autoBlendWanted() is false without a stroke, so this
// value never reaches the engine.
constexpr float wholeImageBlendWidth = -1.0f;
constexpr unsigned char despeckleSize = 3;
constexpr int statusNotAnalysed = 10;

QString analyzeFirstTip()
{
    return QCoreApplication::translate("NyCmdSelect",
                                       "Use the <b>Apply</b> button to analyze the patch");
}

QString noSegmentationText()
{
    return QCoreApplication::translate(
        "NyCmdSelect",
        "Brushing failed because no segmentation was available. Apply some Edge "
        "Detection options to create a segmentation");
}

// A null session counts as not analysed.
bool analysed(const NySession *session)
{
    return session != nullptr && session->analysed != 0;
}

} // namespace

NyCmdSelect::NyCmdSelect(GmModel *model, unsigned char from, int to)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdSelect", "Making Selection...")),
      from_(from), to_(to), scope_(Exact), local_(false),
      strength_(float(BrushSettings::brushStrength())), blendWidth_(wholeImageBlendWidth)
{
}

// Takes ownership of the stroke; local_ holds for every scope except Exact.
NyCmdSelect::NyCmdSelect(GmModel *model, GmBrushing *stroke, unsigned char from, int to, int scope)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdSelect", "Brushing...")),
      stroke_(stroke), from_(from), to_(to), scope_(scope), target_(model->segmentationStuff()),
      local_(scope != Exact), strength_(float(BrushSettings::brushStrength())),
      blendWidth_(model->blendingStuff()->options.autoBlueWidthF_)
{
    if (stroke_) {
        // strokeImage_ holds the rasterised image for the command's lifetime, and selection_
        // describes it for the engine.
        strokeImage_.reset(stroke_->brushing().rasterise(QPen(), QBrush(Qt::SolidPattern)));
        selection_ = CvSourceImage::engineImageOf(*strokeImage_);
    }
}

NyCmdSelect::~NyCmdSelect() = default;

QString NyCmdSelect::details() const
{
    return handleText(selectionSession_);
}

bool NyCmdSelect::prepare()
{
    // Only commands for the application's single model run.
    if (model() != &GmModel::instance())
        return false;
    SegmentationStuff *image = model()->segmentationStuff();
    imageSession_ = image->session;
    statusImage_ = model()->statusArray()->engineStatusImage();
    // The worker must not read the display, which a session close may reset meanwhile.
    statusesPresent_ = model()->statusArray()->statusesPresent();
    if (stroke_) {
        // target_ is a QPointer, so it is null when the segmentation object was destroyed after
        // construction.
        if (target_.isNull())
            return false;
        // Local and global strokes on a target with its own analysis need that analysis; without
        // it the tip is shown and execute() is skipped.
        if (local_ && target_->ownAnalysis) {
            if (!target_->hasAnalysis()) {
                if (TipSink *tips = TipSink::instance())
                    tips->showTip(analyzeFirstTip());
                return false;
            }
            selectionSession_ = target_->analysisSession;
        } else {
            selectionSession_ = target_->session;
        }
    } else {
        selectionSession_ = imageSession_;
        // A whole-image marking selects a rectangle at the session's origin with the session's
        // size and no pixel data.
        if (selectionSession_ != nullptr) {
            selection_ = NyMaskRect {
                selectionSession_->originX, selectionSession_->originY,
                NyImage {selectionSession_->width, selectionSession_->height, 0, 0, nullptr}};
        }
    }
    return selectionSession_ != nullptr && statusImage_ != nullptr;
}

bool NyCmdSelect::autoBlendWanted() const
{
    if (!stroke_)
        return false;
    // Example: painting keep while delete pixels are present gives true; painting keep over an
    // image holding only keep gives false.
    return (to_ == NyStatusKeep && (statusesPresent_ & NyStatusDelete) != 0)
        || (to_ == NyStatusDelete && (statusesPresent_ & NyStatusKeep) != 0);
}

void NyCmdSelect::execute()
{
    EngineApi &engine = EngineApi::instance();
    // No undo step is opened when to_ equals from_.
    if (to_ != int(from_))
        status_ = engine.beginUndoStep(imageSession_);
    if (status_ != NyOk)
        return;
    status_ = engine.select(selectionSession_, scope_, statusImage_, &selection_, to_, from_,
                            strength_, nymask::progressCallback);
    if (status_ != NyOk || !autoBlendWanted())
        return;
    status_ = engine.autoComplexAlt(selectionSession_, statusImage_, blendWidth_,
                                    nymask::progressCallback);
    if (!analysed(selectionSession_) && !analysed(imageSession_))
        status_ = NyOk;
    status_ = engine.despeckleSelection(selectionSession_, statusImage_, despeckleSize);
}

void NyCmdSelect::finish()
{
    throwIfLibraryFailed(status_);
    if (status_ == statusNotAnalysed) {
        if (TipSink *tips = TipSink::instance())
            tips->setText(noSegmentationText());
    }
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
