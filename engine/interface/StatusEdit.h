#pragma once

// The rules shared by every status edit: which pixels an edit may change, what it writes, and how
// a computed selection is written into the status image with undo.

#include "engine/interface/ArrayUtility.h"

namespace classification {

class SessionState;
class UndoStack;

/// Masks of one edit: toMask says which bits of a selected pixel take the target's bits, fromMask
/// which bits of a pixel's status the source test looks at.
struct SelectMasks
{
    unsigned char toMask = 0;
    unsigned char fromMask = 0;
};

enum class SelectScope { Exact = 0, Local = 1 };

/// True for the class statuses an edit may write: 1, 2, 4 and 8.
bool isClassStatus(int to);

/// The select-mask rule: a stroke replaces the class nibble and keeps the flags; it skips
/// forced-edge and protected pixels, except that an exact erase ignores the forced-edge flag.
SelectMasks selectMasks(int to, int scope);

/// The source test: whether an edit with source set `from` may change a pixel of status s.
bool matchesStatus(unsigned char s, unsigned char from, unsigned char fromMask);

/// The status a selected pixel takes: (s AND NOT toMask) OR (value AND toMask).
inline unsigned char newStatus(unsigned char s, unsigned char value, unsigned char toMask)
{
    return static_cast<unsigned char>((s & ~toMask) | (value & toMask));
}

/// Writes the state's selection into `status` over the selection change box with undo: records
/// one step of what is really written (opening a group first when the stack has none or holds
/// redo groups), writes, and adds the box to the dirty domain. Nothing when the box is empty.
void applySelection(SessionState &state, tessel::utility::ByteArray &status, unsigned char toMask);

/// The same with the step recorded in `undo` instead of the session's stack (a stack of the
/// caller's own, or none: then the selection is written without a record).
void applySelection(SessionState &state, tessel::utility::ByteArray &status, unsigned char toMask,
                    UndoStack *undo);

/// Records and writes `values` into `status` over `box` where both are non-zero (a zero value
/// leaves the pixel; pixels outside the engine's area never change), with undo as above.
void writeStatuses(SessionState &state, tessel::utility::ByteArray &status,
                   const tessel::utility::ByteArray &values, const tessel::utility::Rect &box);

} // namespace classification
