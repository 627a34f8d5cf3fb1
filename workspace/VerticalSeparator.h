#pragma once

class QFrame;

namespace cv {

/// A new parentless vertical separator line (QFrame shape VLine, shadow Sunken) for option rows;
/// the caller takes ownership. GUI thread only.
QFrame *verticalSeparator();

} // namespace cv
