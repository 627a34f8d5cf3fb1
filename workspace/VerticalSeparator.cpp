/*
 * Makes a raised vertical QFrame line for the caller to place and own.
 */
#include "workspace/VerticalSeparator.h"

#include <QFrame>

namespace cv {

QFrame *verticalSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Raised);
    return line;
}

} // namespace cv
