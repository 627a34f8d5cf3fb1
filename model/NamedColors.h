#pragma once

#include <QList>
#include <QRgb>

class GmColor;
class QObject;

/// The seven named colours of the application options: the mask colours and the outlines.
///
/// The options object creates one persistent GmColor per entry, in this order, and other code
/// refers to them by index or key name. Key name and description are the same text.
namespace namedcolors {

enum Index {
    KeepMask = 0,
    DeleteMask = 1,
    BlendMask = 2,
    PatchProtection = 3,
    PatchOrForcedEdge = 4,
    ActivePatchOrForcedEdge = 5,
    ColorWorkspaceHighlight = 6
};

struct Entry
{
    const char *keyName;
    QRgb defaultColor; ///< opaque
};

constexpr int count = 7;

constexpr Entry table[count] = {
    {"Keep Mask", qRgb(0, 255, 0)},
    {"Delete Mask", qRgb(255, 0, 0)},
    {"Blend Mask", qRgb(0, 0, 255)},
    {"Patch Protection", qRgb(255, 255, 255)},
    {"Patch or Forced Edge", qRgb(128, 128, 0)},
    {"Active Patch or Forced Edge", qRgb(255, 255, 0)},
    {"Color Workspace Highlight", qRgb(255, 255, 0)},
};

/// One persistent GmColor per table entry, in table order, each with `parent` as its parent
/// (the caller owns them when `parent` is null). GUI thread only.
QList<GmColor *> createOptionColors(QObject *parent);

} // namespace namedcolors
