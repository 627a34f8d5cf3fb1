/*
 * Checks that the shared vertical separator helper makes a parentless raised line, and that the
 * tool options caption holds exactly one sunken vertical line among its direct children.
 */
#include "workspace/ToolOptions.h"
#include "workspace/VerticalSeparator.h"

#include <QFrame>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SeparatorLinesTest, OptionPanesGetRaisedLinesAndTheToolCaptionASunkenOne)
{
    const std::unique_ptr<QFrame> line(cv::verticalSeparator());
    EXPECT_EQ(line->frameStyle(), QFrame::VLine | QFrame::Raised);
    EXPECT_EQ(line->frameStyle(), 0x25);
    EXPECT_EQ(line->parentWidget(), nullptr);

    int captionLines = 0;
    for (const QFrame *frame :
         ToolOptions::instance()->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (frame->frameShape() != QFrame::VLine)
            continue;
        ++captionLines;
        EXPECT_EQ(frame->frameStyle(), QFrame::VLine | QFrame::Sunken);
    }
    EXPECT_EQ(captionLines, 1);
}

} // namespace
