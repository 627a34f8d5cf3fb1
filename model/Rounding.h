#pragma once

/// Rounding of doubles to int, half up: 2.5 gives 3, -0.5 gives 0, -1.5 gives -1, -2.5 gives -2.
///
/// This is the rounding the image rectangles and the canvas were designed with (qRound in Qt 6
/// rounds half away from zero instead, so -0.5 would give -1). Values beyond the int range give
/// the nearest int limit and NaN gives 0, so no input is undefined. Pure; any thread.
int roundHalfUp(double value);
