/*
 * Tests ImageRectF geometry. A table of operations is applied to input rectangles and compared
 * field by field. Single checks follow for the default rectangle, rounding to integer rectangles,
 * QVariant transport, ImagePointF flooring and roundHalfUp.
 */
#include "model/ImageRectF.h"
#include "model/ImagePointF.h"
#include "model/Rounding.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

namespace {

// One table row: a label used as the test name, an input, the operation as a plain function
// pointer, and the expected rectangle. The table's lambdas capture nothing, so they convert to
// that pointer.
struct RectCase
{
    const char *name;
    ImageRectF in;
    ImageRectF (*operation)(const ImageRectF &);
    ImageRectF expected;
};

GLIM_CASE_NAME(RectCase, name);

class ImageRectFOperation : public ::testing::TestWithParam<RectCase>
{
};

TEST_P(ImageRectFOperation, GivesTheExpectedRectangle)
{
    const RectCase &c = GetParam();
    const ImageRectF out = c.operation(c.in);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so results such as 1.5 or 2.5 must
    // come out exact or nearly so.
    EXPECT_DOUBLE_EQ(out.x, c.expected.x);
    EXPECT_DOUBLE_EQ(out.y, c.expected.y);
    EXPECT_DOUBLE_EQ(out.width, c.expected.width);
    EXPECT_DOUBLE_EQ(out.height, c.expected.height);
}

// alignedToPixels widens to whole pixels: 0.5 to 1.5 becomes 0 to 2, and in the negative case x
// -1.5 to -0.5 becomes -2 with width 2 while y -0.25 to 0.25 becomes -1 with height 2. adjusted(n)
// moves each edge outward by n, so a width of 5 becomes 5 + 2 * 2 = 9. imageToWorkspace at 2
// halves every value, and scaledDown(4) divides by 4.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageRectFOperation,
    ::testing::Values(
        RectCase {"alignFractional",
                  {0.5, 0.5, 1.0, 1.0},
                  [](const ImageRectF &r) { return r.alignedToPixels(); },
                  {0, 0, 2, 2}},
        RectCase {"alignAligned",
                  {2, 3, 4, 5},
                  [](const ImageRectF &r) { return r.alignedToPixels(); },
                  {2, 3, 4, 5}},
        RectCase {"alignNegative",
                  {-1.5, -0.25, 1.0, 0.5},
                  [](const ImageRectF &r) { return r.alignedToPixels(); },
                  {-2, -1, 2, 2}},
        RectCase {"alignInPlace",
                  {0.5, 0.5, 1.0, 1.0},
                  [](const ImageRectF &r) {
                      // The in-place form works on a copy because the table hands the input over
                      // as const.
                      ImageRectF copy = r;
                      copy.alignToPixels();
                      return copy;
                  },
                  {0, 0, 2, 2}},
        RectCase {"adjustGrow",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) { return r.adjusted(2); },
                  {8, 8, 9, 9}},
        RectCase {"adjustShrink",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) { return r.adjusted(-1); },
                  {11, 11, 3, 3}},
        RectCase {"adjustInPlace",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) {
                      ImageRectF copy = r;
                      copy.adjust(2);
                      return copy;
                  },
                  {8, 8, 9, 9}},
        RectCase {"scaled",
                  {1.5, 2, 3, 4},
                  [](const ImageRectF &r) { return r.scaled(2); },
                  {3, 4, 6, 8}},
        RectCase {"scaledDown",
                  {4, 8, 6, 2},
                  [](const ImageRectF &r) { return r.scaledDown(4); },
                  {1, 2, 1.5, 0.5}},
        RectCase {"imageToWorkspaceAt1",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) { return ImageRectF::imageToWorkspace(r, 1); },
                  {10, 10, 5, 5}},
        RectCase {"workspaceToImageAt1",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) { return ImageRectF::workspaceToImage(r, 1); },
                  {10, 10, 5, 5}},
        RectCase {"imageToWorkspaceAt2",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) { return ImageRectF::imageToWorkspace(r, 2); },
                  {5, 5, 2.5, 2.5}},
        RectCase {"roundTripAt2",
                  {10, 10, 5, 5},
                  [](const ImageRectF &r) {
                      // Converting to workspace and back at the same factor must return the input.
                      return ImageRectF::workspaceToImage(ImageRectF::imageToWorkspace(r, 2), 2);
                  },
                  {10, 10, 5, 5}}),
    [](const ::testing::TestParamInfo<RectCase> &info) { return std::string(info.param.name); });

TEST(ImageRectF, DefaultIsTheAbsentRectangle)
{
    const ImageRectF none;
    // The absent rectangle sits at (-1, -1) with zero size.
    EXPECT_EQ(none, ImageRectF(-1, -1, 0, 0));
    EXPECT_TRUE(none.isNone());
    // isNone also needs the zero size: the same corner with width 1 is a real rectangle.
    EXPECT_FALSE(ImageRectF(-1, -1, 1, 0).isNone());
}

TEST(ImageRectF, ToRectRoundsEachValueHalfUp)
{
    // Ties round towards positive infinity, so -0.5 gives 0 and -1.5 gives -1, while 3.49 stays 3.
    EXPECT_EQ(ImageRectF(-0.5, 2.5, 3.49, -1.5).toRect(), (ImageRect {0, 3, 3, -1}));
}

TEST(ImageRectF, TravelsInAVariantAsItsOwnTypeAndAsGRectF)
{
    const GRectF rect(1, 2, 3, 4);
    const QVariant variant = QVariant::fromValue(rect);
    // A QVariant made from a GRectF yields an ImageRectF equal to it.
    EXPECT_EQ(variant.value<ImageRectF>(), rect);
}

TEST(ImagePointF, FlooredRoundsBothCoordinatesDown)
{
    // -0.5 floors to -1, not 0, and 1.9 floors to 1.
    EXPECT_EQ(ImagePointF(-0.5, 1.9).floored(), ImagePointF(-1, 1));
}

TEST(RoundHalfUp, TableOfValues)
{
    // Ties go up even for negative values (-2.5 gives -2), values beyond the int range clamp to
    // its limits, and NaN gives 0.
    const struct
    {
        double in;
        int out;
    } cases[] = {{2.5, 3},
                 {-0.5, 0},
                 {-1.5, -1},
                 {-2.5, -2},
                 {0.49, 0},
                 {-0.51, -1},
                 {3.49, 3},
                 {-1.0, -1},
                 {0.0, 0},
                 {1e12, std::numeric_limits<int>::max()},
                 {-1e12, std::numeric_limits<int>::min()},
                 {std::nan(""), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
}

} // namespace
