#pragma once

#include "engine/classification/GlobalClassification.h"
#include "engine/classification/Segmentation.h"
#include "engine/interface/ArrayUtility.h"
#include "engine/interface/DirtyDomain.h"
#include "engine/interface/ProgressScope.h"
#include "engine/interface/UndoStack.h"
#include "engine/matting/Colour.h"
#include "engine/matting/MaskFormat.h"

namespace nymask {
class Variables;
}

namespace classification {

/// What the current selection edit is: the status it writes, how it spreads, and the statuses it
/// may change (with the masks that the statuses stand for).
struct SelectionParameters
{
    int target = 0;
    int scope = 0;
    unsigned char targetMask = 0;
    unsigned char source = 0;
    unsigned char sourceMask = 0;
};

/// How region outlines are vectorised: mid-points, simplification and smoothing.
struct OutlineParameters
{
    int midPoints = 0;
    float simplify = 1.0f;
    float smooth = 1.0f;
};

/// What the status image holds for a mask request: whether keep and delete marks take part, and
/// the rectangle over which the colour models are built.
struct MaskClassCheck
{
    bool keep = false;
    bool drop = false;
    tessel::utility::Rect modelRect = tessel::utility::emptyRect();
};

/// The classification state of one session: everything the analysis and the status operations
/// work on, the session's undo stack, and the dirty domain that each entry point publishes.
///
/// Only the engine command thread touches it, except the analysis' worker threads, which take
/// their work items under `lock`. The working image shares the caller's pixels.
class SessionState
{
public:
    static constexpr int maxUndoGroups = UndoStack::sessionMaxGroups;

    /// Builds the state over the session's RGBA view; the selection arrays cover the image domain
    /// grown by one pixel on every side, with that frame set to 1.
    explicit SessionState(const tessel::utility::RgbaArray &image);
    ~SessionState();
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    /// Copies the effective values of the session's tuning variables into the analysis parameters.
    void copyParameters(const nymask::Variables &variables);

    /// The analysis: feature pass, colour classification, segmentation update, region evaluation
    /// and partition application, each only when it has work. With more than one processor the
    /// classification runs on a thread of its own beside the segmentation. Throws NyExCancel,
    /// std::bad_alloc or a worker failure; the products of the stages before a failure stay.
    void runAnalysis(tessel::utility::ProgressScope scope);
    /// Makes the feature image unless it is current, and hands it to the segmentation and the
    /// colour classification.
    void computeFeatures(tessel::utility::ProgressScope scope);
    /// Derives the level labels for `level` (the colour classes at level max(level, 0)) and, when
    /// regions exist, gives every region the level label most frequent in it. The session level
    /// becomes `level` only once this succeeded; after a failure it is staleLevel, so the next
    /// stroke derives again.
    void applyPartition(int level, tessel::utility::ProgressScope scope);
    /// Drops the feature image so that the next analysis recomputes everything.
    void invalidateFeatures();
    /// True when regions (fine labels) take part: imageTol above 1.
    bool regionsInUse() const { return segmentation.parameters().imageTol > 1.0f; }

    /// The image domain, rows 0..height-1 and columns 0..width-1.
    const tessel::utility::Rect &domain() const { return domain_; }

    /// Empties the selection change box the way undo and rollback do (lower row 1, upper row 0).
    void emptySelectionBox();
    /// Takes back the newest undo group after a cancelled or failed operation.
    void rollback();

    /// Target samples of a mask request.
    template<MaskFormat Format>
    using MaskSamples = tessel::utility::ColourArray<typename MaskFormatTraits<Format>::Sample>;

    /// Writes the cut-out of the working rectangle W (the image domain, intersected with `*rect`
    /// when given) into `target`. Returns 1 when W is empty (nothing changed), else 0.
    ///
    /// - source: full-resolution colours (base (0, 0)) covering target's domain;
    /// - status: the session's status bytes over the image domain, session coordinates; its work
    ///   marks 0x80 and 0x40 are used during the call and clear when it returns;
    /// - target: the pixels to write, indexed in full-resolution coordinates (any part of the
    ///   image); only pixels inside W scaled by `scale` are written;
    /// - scale: full over working resolution per axis (rows, columns), positive;
    /// - autoBlendWidth: blend width of the auto fill that completes one-sided marks;
    /// - blendValue: blend ratio 0..1 of the blend pixels (clamped; NaN counts as 0);
    /// - edgeWidthMap: the edge widths that auto fill's band follows (session coordinates; an
    ///   empty map, or one that does not cover what auto fill reads, gives no band).
    ///
    /// When only keep or only delete is marked and unassigned pixels exist, auto fill completes
    /// the marks first: for a whole-image request in the session's undo stack (one group the host
    /// can undo), for a smaller request on a stack of its own that is taken back before return.
    /// Nothing to delete copies the source; nothing to keep clears the alpha.
    ///
    /// Progress: 0.1 of the scope after the class check, 0.2 after the distances, 0.9 after the
    /// pixel pass. Errors: NyExCancel from a report, std::bad_alloc, std::invalid_argument for
    /// arrays that break the rules above; the status image and the undo stack are then as before
    /// the call (the groups this call opened are undone), the target partly written.
    template<MaskFormat Format>
    int generateMask(const MaskSamples<Format> &source, tessel::utility::ByteArray status,
                     MaskSamples<Format> target, const tessel::utility::Rect *rect,
                     const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                     float blendValue, const tessel::utility::ByteArray &edgeWidthMap,
                     tessel::utility::ProgressScope progress);

    /// The class check of a mask request over W (`status` in session coordinates): where only
    /// one class is marked and unassigned pixels remain, auto fills W, then if need be the whole
    /// image, each in a new group of `undo` (`groupsOpened` counts them as they open). `context`
    /// is W grown by a sixteenth of the image; it becomes the model rectangle when W itself
    /// holds both classes, otherwise the model rectangle is the whole domain.
    MaskClassCheck prepareMaskStatus(UndoStack &undo, int &groupsOpened,
                                     const tessel::utility::Rect &workingRect,
                                     tessel::utility::ByteArray &status,
                                     const tessel::utility::Rect &context, float autoBlendWidth,
                                     const tessel::utility::ByteArray &edgeWidthMap,
                                     tessel::utility::ProgressScope progress);

    Segmentation<6, 0> segmentation;
    tessel::utility::Rect selectionBox = tessel::utility::emptyRect();
    SelectionParameters selection;
    GlobalClassification<unsigned char, 6, int> colourClasses;
    tessel::utility::RgbaArray image;
    int featureState = 0; ///< 2 when the feature image is current
    tessel::utility::ByteArray enlargedSelection;
    tessel::utility::ByteArray selectionArray; ///< view of enlargedSelection over the image domain
    UndoStack undoStack {maxUndoGroups};
    DirtyDomain dirty;

    // Analysis values, copied from the variables before each analysis.
    int texture = 1; ///< #texture, effective
    float tPercent = 0.16f; ///< t%
    int maxBits = 8; ///< #maxBits, effective
    static constexpr int staleLevel = -2;
    int sessionLevel = -1; ///< the level whose colour classes the level labels hold
    /// Colour class (or majority class of the region) per pixel at the session level: a view over
    /// the image domain into levelLabelStore, which extends two pixels beyond it.
    tessel::utility::IntArray levelLabels;
    tessel::utility::IntArray levelLabelStore;
    int levelLabelCount = 0;
    OutlineParameters outline;

private:
    /// Classifies the colours on a thread of its own while the segmentation updates on this one.
    void classifyBesideSegmentation(tessel::utility::ProgressScope scope);
    /// Runs region evaluation when the segmentation made fresh labels since `labelRuns`.
    void evaluateFreshRegions(int labelRuns);

    tessel::utility::Rect domain_;
};

} // namespace classification
