#include "compose/Shadow.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>

namespace {

using composefixtures::waitUntil;
using effectsfixtures::alphaAt;
using effectsfixtures::cutOut;
using effectsfixtures::ImageCollector;

/// A "T": a bar 40 wide on top of a stem 10 wide, so that the shadow of the object's top and of
/// its foot differ plainly in width.
QImage tShape()
{
    return cutOut(40, 40, {QRect(0, 0, 40, 10), QRect(15, 10, 10, 30)});
}

/// How many pixels of `row` are clearly shaded.
int shadedWidth(const QImage &shadow, int row)
{
    int count = 0;
    for (int x = 0; x < shadow.width(); ++x)
        count += alphaAt(shadow, x, row) > 60 ? 1 : 0;
    return count;
}

struct DirectionCase
{
    const char *name;
    double direction;
    /// Whether the tip, which takes the object's top, lies below the foot.
    bool tipBelow;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(DirectionCase, name);

class StandingShadowDirection : public ::testing::TestWithParam<DirectionCase>
{
};

/// The standing shadow's far end shows the object's top (the wide bar) and its near end the foot
/// (the narrow stem), whichever way it falls: a shadow falling down the picture is mirrored top
/// to bottom, one falling up is not.
TEST_P(StandingShadowDirection, FarEndShowsTheObjectsTopAndNearEndItsFoot)
{
    Shadow shadow;
    ImageCollector collector;
    collector.listen(&shadow, &Shadow::shadowReady);
    shadow.setLength(1.0);
    shadow.setDirection(GetParam().direction);
    shadow.setImage(tShape());
    shadow.setShadowType(Shadow::StandingShadow);
    ASSERT_TRUE(waitUntil([&] {
        return !collector.received.isEmpty() && !collector.received.last().image.isNull();
    }));
    const QImage picture = collector.received.last().image;
    const QPoint offset = collector.received.last().offset;
    ASSERT_GT(picture.height(), 20);

    // The picture reaches from the object's bottom edge (row 39) to the tip.
    const int bottomEdgeRow = 39;
    if (GetParam().tipBelow)
        EXPECT_EQ(offset.y(), bottomEdgeRow);
    else
        EXPECT_EQ(offset.y() + picture.height() - 1, bottomEdgeRow);

    const int topRow = 4;
    const int bottomRow = picture.height() - 5;
    const int farRow = GetParam().tipBelow ? bottomRow : topRow;
    const int nearRow = GetParam().tipBelow ? topRow : bottomRow;
    const int far = shadedWidth(picture, farRow);
    const int near = shadedWidth(picture, nearRow);
    EXPECT_GT(near, 0);
    // The bar is four times the stem's width; the perspective changes it by at most 40 %.
    EXPECT_GT(2 * far, 3 * near) << "far " << far << ", near " << near;
}

INSTANTIATE_TEST_SUITE_P(Directions, StandingShadowDirection,
                         ::testing::Values(DirectionCase {"Down", 0.0, true},
                                           DirectionCase {"DownAndLeft", 0.5, true},
                                           DirectionCase {"Up", std::acos(-1.0), false},
                                           DirectionCase {"UpAndRight", 3.5, false}),
                         [](const ::testing::TestParamInfo<DirectionCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
