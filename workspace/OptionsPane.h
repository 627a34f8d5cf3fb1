#pragma once

class QWidget;

namespace cv {

/// A new parentless options pane: `left`, a vertical separator and `right` packed to the left
/// edge of a row without outer margins, extra width going to a trailing stretch. The pane takes
/// both widgets as children; the caller owns the pane. GUI thread only.
QWidget *twoGroupPane(QWidget *left, QWidget *right);

} // namespace cv
