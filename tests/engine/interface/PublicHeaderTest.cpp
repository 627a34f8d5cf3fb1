/*
 * Expects the C-built function to return NyFinish's status, 0.
 */
#include <gtest/gtest.h>

extern "C" int publicHeaderFromC(void);

TEST(PublicHeader, CompilesAndLinksFromC)
{
    EXPECT_EQ(publicHeaderFromC(), 0);
}
