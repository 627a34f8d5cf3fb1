/*
 * Decodes a JPEG and a PNG from the shared test photos, checks their sizes, four bytes per PNG
 * pixel with an opaque alpha in the first pixel, and that README.md throws std::runtime_error.
 */
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

TEST(TestPhotographs, DecodeInTheEngineByteOrder)
{
    const testsupport::Photo jpeg = testsupport::loadTestPhoto("rocket.jpg");
    EXPECT_EQ(jpeg.width, 640);
    EXPECT_EQ(jpeg.height, 427);
    const testsupport::Photo png = testsupport::loadTestPhoto("coffee-600x400.png");
    EXPECT_EQ(png.width, 600);
    EXPECT_EQ(png.height, 400);
    EXPECT_EQ(png.bgra.size(), std::size_t(600 * 400 * 4));
    EXPECT_EQ(png.bgra[3], 255);
    EXPECT_THROW(testsupport::loadTestPhoto("README.md"), std::runtime_error);
}
