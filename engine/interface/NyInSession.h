#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInProgress.h"
#include "engine/interface/NySigned.h"
#include "engine/interface/ProgressScope.h"
#include "engine/matting/Colour.h"

#include <memory>

struct NyLibrary;
struct NyInImage;

namespace classification {
class SessionState;
}
namespace nymask {
class Variables;
}

/// A session: the engine's working context over one 8-bit RGBA working image. Its handle is the
/// address of its public NySession record, which the host reads after each call.
///
/// The caller's pixels are viewed, not copied: the host keeps them alive and unchanged until the
/// session ends. Only the engine command thread uses a session.
struct NyInSession : NySession, NySigned
{
    /// Builds the session over `image` (format 1, validated by the caller) and registers it in
    /// `library`. `progress` serves the construction and may cancel it (NyExCancel).
    NyInSession(NyLibrary *library, const NyImage &image, NyProgressCallback progress);
    virtual ~NyInSession();
    NyInSession(const NyInSession &) = delete;
    NyInSession &operator=(const NyInSession &) = delete;

    /// The live session behind a handle, or null when the handle is null or not a live session.
    static NyInSession *fromHandle(NySession *handle);
    NySession *handle() { return this; }

    /// Writes the state's dirty domain into the public record (all zeros when none) and clears it.
    void publishDirtyRectangle();
    /// Refreshes the variable records and copies the four analysis values into the public record.
    void publishVariables();

    /// The front ends of mask generation, one per target format (1: 8-bit, 2: 16-bit with full
    /// scale 65535, 3: 16-bit with full scale 32768). They write the cut-out of `workingRect`
    /// (status coordinates; null for the whole image) into `targetCopy`, a copy of the target's
    /// pixels indexed in target coordinates, from `source` (the whole source image, base (0, 0)).
    /// `scale` is the full over working resolution per axis. Answer NyErrNotAnalysis without an
    /// analysis, NyErrFormat when the rectangle misses the status image (nothing written), else
    /// NyOk. `progress` is the call's scope; the core takes its range up to 0.75. Throws what the
    /// core throws; the dirty rectangle is the caller's to publish.
    NyStatus generateMaskFormat1(tessel::utility::ColourArray<unsigned char> targetCopy,
                                 const tessel::utility::ColourArray<unsigned char> &source,
                                 NyInImage &statusImage, const tessel::utility::Rect *workingRect,
                                 const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                                 float blendValue, tessel::utility::ProgressScope &progress);
    NyStatus generateMaskFormat2(tessel::utility::ColourArray<unsigned short> targetCopy,
                                 const tessel::utility::ColourArray<unsigned short> &source,
                                 NyInImage &statusImage, const tessel::utility::Rect *workingRect,
                                 const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                                 float blendValue, tessel::utility::ProgressScope &progress);
    NyStatus generateMaskFormat3(tessel::utility::ColourArray<unsigned short> targetCopy,
                                 const tessel::utility::ColourArray<unsigned short> &source,
                                 NyInImage &statusImage, const tessel::utility::Rect *workingRect,
                                 const tessel::utility::Vec<float, 2> &scale, float autoBlendWidth,
                                 float blendValue, tessel::utility::ProgressScope &progress);
    /// Undoes the newest undo group, empties the selection change box and the redo list.
    void rollback();

    /// Re-runs what the tuning variables' changes since the last analysis make stale (everything
    /// when `force`), on the scope's range. Throws what the analysis stages throw.
    void updateAnalysis(bool force, tessel::utility::ProgressScope scope);
    /// Frees the outline records and sets their count to 0.
    void releaseOutlines();

    NyLibrary *library;
    tessel::utility::RgbaArray rgba;
    NyInProgress progress;
    tessel::utility::ProgressScope progressScope;
    std::unique_ptr<classification::SessionState> state;
    std::unique_ptr<nymask::Variables> tuning; ///< the session's tuning variables
};
