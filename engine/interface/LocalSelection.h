#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/MaskRegion.h"
#include "engine/interface/ProgressScope.h"

namespace classification {

class SessionState;

/// The local scope of a stroke: the painted pixels that pass the source test seed 4-connected
/// floods that spread over the segmentation under them, up to the edges the analysis found.
///
/// With level -1 and regions in use (imageTol above 1) the floods stay inside the fine-label
/// region of each seed. Otherwise they run in the level labels at `level` (derived first when the
/// session level differs; the session level changes only once that succeeded) and then grow over
/// every pixel that carries one of the labels found under the seeds and is 4-connected to them.
///
/// Writes the selection array and the selection change box of `state` (the selection parameters
/// must be set). `steps` is the operation's range for the selection; progress 0.5 after a
/// derivation, 0.25 after the floods and 0.75 after the growth. Throws NyExCancel and
/// std::bad_alloc. Calls from the engine command thread only.
void selectLocal(SessionState &state, const tessel::utility::ByteArray &status,
                 const nymask::MaskRegion &region, int level, tessel::utility::ProgressScope &steps);

/// The session level a stroke of `strength` selects in: strength - 1, at least -1 and at most the
/// coarsest level of the colour classes.
int levelForStrength(float strength);

} // namespace classification
