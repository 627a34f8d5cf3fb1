/*
 * Supplies the defaulted virtual destructor of the undo step base class.
 */
#include "engine/interface/XuUndoStep.h"

namespace classification {

XuUndoStep::~XuUndoStep() = default;

} // namespace classification
