// Small strength-0 local dabs after an analysis at the highest tolerance, where the watershed
// labels are so fine that many pixels share their label with no neighbour: the dab must stay in
// the regions under it instead of flooding a net of unassigned pixels across objects.

#include "SessionFixture.h"

#include "engine/interface/NyEngine.h"
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using sessiontest::Session;

/// "Number of Edges" at its default and at its highest setting.
constexpr float defaultTolerance = 0.49f;
constexpr float highestTolerance = 0.99f;

void analyse(Session &s, float tolerance)
{
    const NyAnalysisParameters parameters {tolerance, s.session->inFocusEdgeWidth,
                                           s.session->edgeContrast, s.session->textureFilter};
    ASSERT_EQ(NySetAnalysisParameters(s.session, parameters), NyOk);
    ASSERT_EQ(NyAnalyseImage(s.session, nullptr), NyOk);
}

/// A round dab of `diameter` working pixels centred on (x, y), as the brush paints it.
struct Dab
{
    int x, y, diameter;
    std::vector<std::uint8_t> painted;

    Dab(int x, int y, int diameter) : x(x), y(y), diameter(diameter)
    {
        const double centre = (diameter - 1) / 2.0;
        const double radius = diameter / 2.0;
        for (int row = 0; row < diameter; ++row)
            for (int col = 0; col < diameter; ++col)
                painted.push_back((col - centre) * (col - centre) + (row - centre) * (row - centre)
                                          <= radius * radius
                                      ? 1
                                      : 0);
    }
    NyMaskRect rect()
    {
        return NyMaskRect {x - diameter / 2, y - diameter / 2,
                           NyImage {diameter, diameter, diameter, NyFormatStatus, painted.data()}};
    }
};

/// Selects with a strength-0 local delete dab on a session whose statuses are all unassigned and
/// returns the statuses it left; the dab is undone.
std::vector<std::uint8_t> selectedByDab(Session &s, Dab dab)
{
    const NyMaskRect rect = dab.rect();
    EXPECT_EQ(NyBeginUndoStep(s.session), NyOk);
    EXPECT_EQ(NySelect(s.session, 1, s.image, &rect, NyStatusDelete,
                       NyStatusUnassigned | NyStatusDelete | NyStatusBlend, 0.0f, nullptr),
              NyOk);
    std::vector<std::uint8_t> statuses = s.statuses();
    EXPECT_EQ(NyUndo(s.session), NyOk);
    return statuses;
}

long long countSelected(const std::vector<std::uint8_t> &statuses)
{
    long long n = 0;
    for (std::uint8_t status : statuses)
        n += status == NyStatusDelete ? 1 : 0;
    return n;
}

/// Two flat squares, red on the left and blue on the right, on grey, everything under strong
/// fine noise (a fixed pseudo-random sequence), in the engine's byte order.
constexpr int noisyWidth = 96;
constexpr int noisyHeight = 64;
constexpr int redLeft = 8, redRight = 39, blueLeft = 56, blueRight = 87, squareTop = 16,
              squareBottom = 47;

bool inSquare(int x, int y, int left, int right)
{
    return x >= left && x <= right && y >= squareTop && y <= squareBottom;
}

std::vector<std::uint8_t> noisySquares()
{
    std::vector<std::uint8_t> pixels;
    std::uint32_t seed = 12345u;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 24) % 61 - 30;
    };
    const auto clamp = [](int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < noisyHeight; ++y)
        for (int x = 0; x < noisyWidth; ++x) {
            int blue = 128, green = 128, red = 128;
            if (inSquare(x, y, redLeft, redRight)) {
                blue = 40, green = 40, red = 210;
            } else if (inSquare(x, y, blueLeft, blueRight)) {
                blue = 210, green = 60, red = 40;
            }
            pixels.push_back(clamp(blue + noise()));
            pixels.push_back(clamp(green + noise()));
            pixels.push_back(clamp(red + noise()));
            pixels.push_back(255);
        }
    return pixels;
}

TEST(FineRegionDab, ADabOnOneNoisyObjectDoesNotSelectTheOther)
{
    Session s(noisyWidth, noisyHeight, noisySquares());
    analyse(s, highestTolerance);
    const int redX = (redLeft + redRight) / 2;
    const int y = (squareTop + squareBottom) / 2;
    const std::vector<std::uint8_t> statuses = selectedByDab(s, Dab(redX, y, 6));

    long long inRed = 0, inBlue = 0;
    for (int row = 0; row < noisyHeight; ++row)
        for (int col = 0; col < noisyWidth; ++col) {
            if (statuses[std::size_t(row) * noisyWidth + std::size_t(col)] != NyStatusDelete)
                continue;
            inRed += inSquare(col, row, redLeft, redRight) ? 1 : 0;
            inBlue += inSquare(col, row, blueLeft, blueRight) ? 1 : 0;
        }
    EXPECT_GT(inRed, 0);
    EXPECT_EQ(inBlue, 0) << "the dab on the red square selected " << inBlue
                         << " pixels of the blue one";
}

/// An 18-pixel dab on a photograph at its working size.
struct PhotoDab
{
    const char *photo;
    int x, y; ///< working pixels
    const char *what;
};

void PrintTo(const PhotoDab &d, std::ostream *os)
{
    *os << d.photo << " (" << d.x << ", " << d.y << ") " << d.what;
}

/// The photograph reduced the way the application reduces it: by the smallest of 1, 2, 4, 8 that
/// leaves at most four million pixels.
std::vector<std::uint8_t> workingPixels(const char *name, int &width, int &height)
{
    testsupport::Photo photo = testsupport::loadTestPhoto(name);
    int divisor = 1;
    while (divisor < 8 && static_cast<long long>(photo.width) * photo.height / divisor > 4000000)
        divisor *= 2;
    width = (photo.width + divisor - 1) / divisor;
    height = (photo.height + divisor - 1) / divisor;
    if (divisor == 1)
        return photo.bgra;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    const NyImage target {width, height, 4 * width, NyFormatRgba8, pixels.data()};
    const NyImage source {photo.width, photo.height, photo.stride(), NyFormatRgba8,
                          photo.bgra.data()};
    EXPECT_EQ(NyScaleImage(target, source), NyOk);
    return pixels;
}

class HighestToleranceDab : public ::testing::TestWithParam<PhotoDab>
{
};

TEST_P(HighestToleranceDab, SelectsAtMostThreeTimesWhatItSelectsAtTheDefault)
{
    const PhotoDab &d = GetParam();
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels = workingPixels(d.photo, width, height);
    Session s(width, height, pixels);
    analyse(s, defaultTolerance);
    const long long atDefault = countSelected(selectedByDab(s, Dab(d.x, d.y, 18)));
    analyse(s, highestTolerance);
    const long long atHighest = countSelected(selectedByDab(s, Dab(d.x, d.y, 18)));
    EXPECT_GT(atDefault, 0);
    EXPECT_GT(atHighest, 0);
    EXPECT_LE(atHighest, 3 * atDefault) << "at the default the dab selects " << atDefault;
}

INSTANTIATE_TEST_SUITE_P(Photographs, HighestToleranceDab,
                         ::testing::Values(PhotoDab {"rocket.jpg", 153, 384, "lit ground"},
                                           PhotoDab {"rocket.jpg", 320, 250, "rocket body"},
                                           PhotoDab {"cups-2560x1600.jpg", 430, 420,
                                                     "blue cup inside"}));

} // namespace
