#pragma once

class QFrame;

namespace cv {

/// A new parentless vertical separator line (QFrame shape VLine, shadow Raised: frame style
/// 0x25) between the groups of an options pane; the caller takes ownership. GUI thread only.
QFrame *verticalSeparator();

} // namespace cv
