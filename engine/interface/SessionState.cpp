#include "engine/interface/SessionState.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/Variables.h"

namespace classification {

using tessel::utility::Index2;
using tessel::utility::Rect;

namespace {

// The selection arrays carry a one-pixel frame so that neighbour walks need no bounds tests.
const Rect oneFrame(Index2(0, 0), Index2(1, 1));
constexpr unsigned char frameValue = 1;

} // namespace

SessionState::SessionState(const tessel::utility::RgbaArray &rgba)
    : image(rgba)
    , domain_(Index2(0, 0), Index2(rgba.extent(0) - 1, rgba.extent(1) - 1))
{
    nymask::FaultInjection::noteAllocation();
    tessel::utility::resizeTo(enlargedSelection, tessel::utility::rebaseDomain(oneFrame, domain_));
    enlargedSelection = 0;
    tessel::utility::fillOutsideByValue(enlargedSelection, domain_, frameValue);
    selectionArray.reference(tessel::utility::subarrayKeepingIndices(enlargedSelection, domain_));
}

SessionState::~SessionState() = default;

void SessionState::copyParameters(const nymask::Variables &variables)
{
    texture = variables.texture();
    tPercent = variables.texturePercent();
    maxBits = variables.maxBits();
}

void SessionState::emptySelectionBox()
{
    selectionBox.lbound(0) = 1;
    selectionBox.ubound(0) = 0;
}

void SessionState::rollback()
{
    undoStack.rollback(dirty);
    emptySelectionBox();
}

} // namespace classification
