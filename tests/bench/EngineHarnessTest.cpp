// The engine harness on a real photograph with an elliptical mark: keep inside, a blend ring,
// delete outside. The cut-out must be opaque inside, transparent outside and soft in the ring.

#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

/// Marks the size of the photograph: white inside the inner ellipse, grey 128 in the ring, black
/// outside.
testsupport::Photo ellipseMarks(int width, int height)
{
    testsupport::Photo marks;
    marks.width = width;
    marks.height = height;
    marks.bgra.assign(std::size_t(width) * height * 4, 0);
    const double cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x - cx) / (0.30 * width), v = (y - cy) / (0.40 * height);
            const double inner = ((x - cx) / (0.24 * width)) * ((x - cx) / (0.24 * width))
                + ((y - cy) / (0.34 * height)) * ((y - cy) / (0.34 * height));
            std::uint8_t value = 0;
            if (inner <= 1.0)
                value = 255;
            else if (u * u + v * v <= 1.0)
                value = 128;
            std::uint8_t *p = marks.row(y) + 4 * x;
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    return marks;
}

std::uint8_t alphaAt(const testsupport::Photo &photo, int x, int y)
{
    return photo.bgra[(std::size_t(y) * photo.width + x) * 4 + 3];
}

} // namespace

TEST(EngineHarness, CutsAnEllipseOutOfAPhotograph)
{
    const std::string photo = std::string(GLIM_TESTDATA_DIR) + "/kite-2560x1600.jpg";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("harness-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string marks = (dir / "marks.png").string();
    const std::string output = (dir / "cutout.png").string();
    testsupport::savePng(ellipseMarks(2560, 1600), marks);

    const std::string command = std::string(GLIM_ENGINE_HARNESS) + " '" + photo + "' '" + marks
        + "' '" + output + "' > '" + (dir / "report.json").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const testsupport::Photo cut = testsupport::loadPhoto(output);
    ASSERT_EQ(cut.width, 2560);
    ASSERT_EQ(cut.height, 1600);
    EXPECT_EQ(alphaAt(cut, 1280, 800), 255) << "keep is opaque";
    EXPECT_EQ(alphaAt(cut, 20, 20), 0) << "delete is transparent";
    EXPECT_EQ(alphaAt(cut, 2540, 1580), 0);
    // Across the ring, from the inner to the outer ellipse along the horizontal axis, alpha falls
    // from opaque to transparent with values in between.
    int between = 0;
    for (int x = 1280 + int(0.24 * 2560) + 4; x < 1280 + int(0.30 * 2560) - 4; ++x) {
        const int a = alphaAt(cut, x, 800);
        between += a > 0 && a < 255;
    }
    EXPECT_GT(between, 0) << "the blend ring is soft";
    std::filesystem::remove_all(dir);
}
