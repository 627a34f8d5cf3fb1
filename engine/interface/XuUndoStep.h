#pragma once

namespace classification {

class DirtyDomain;

/// One recorded change of a status image, owned by an UndoStack.
///
/// undo() takes the change back and redo() makes it again; each adds the rectangle it touched to
/// the dirty domain. Both are called on the engine command thread, alternately, starting with
/// undo(). An exception from either leaves the step where the stack had it.
class XuUndoStep
{
public:
    XuUndoStep() = default;
    XuUndoStep(const XuUndoStep &) = delete;
    XuUndoStep &operator=(const XuUndoStep &) = delete;
    virtual ~XuUndoStep();

    virtual void undo(DirtyDomain &dirty) = 0;
    virtual void redo(DirtyDomain &dirty) = 0;
};

} // namespace classification
