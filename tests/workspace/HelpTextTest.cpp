/*
 * Checks that cv::htmlLink builds a plain anchor, and that cv::learnMoreParagraph wraps a Learn
 * More link in a paragraph or returns empty when no page is given.
 */
#include "workspace/HelpText.h"

#include <gtest/gtest.h>

TEST(HelpText, LinkAndLearnMoreParagraph)
{
    EXPECT_EQ(cv::htmlLink("Text", "a/b.htm"), QString("<a href=\"a/b.htm\">Text</a>"));
    EXPECT_EQ(cv::learnMoreParagraph("composing_the_picture.htm"),
              QString("<p><a href=\"composing_the_picture.htm\">Learn More</a></p>"));
    EXPECT_TRUE(cv::learnMoreParagraph(QString()).isEmpty());
}
