#pragma once

#include <QMetaType>

/// A part of the image that edits can be limited to (a patch). This product makes none: the
/// document model announces its active region as null, and the type stays opaque.
class GmRegion;

Q_DECLARE_OPAQUE_POINTER(GmRegion *)
