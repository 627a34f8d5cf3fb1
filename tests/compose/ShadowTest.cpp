#include "compose/Shadow.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtMath>

#include <cmath>

namespace {

using composefixtures::waitUntil;
using effectsfixtures::alphaAt;
using effectsfixtures::cutOut;
using effectsfixtures::ImageCollector;

const double kTwoPi = 2 * std::acos(-1.0);

/// A shadow with its emissions collected; computations started here are waited for.
class ShadowTest : public ::testing::Test
{
protected:
    void SetUp() override { collector.listen(&shadow, &Shadow::shadowReady); }

    /// Runs the event loop until `count` emissions have arrived.
    bool waitForEmissions(int count)
    {
        return waitUntil([&] { return collector.received.size() >= count; });
    }

    const effectsfixtures::PlacedImage &last() const { return collector.received.last(); }

    Shadow shadow;
    ImageCollector collector;
};

TEST_F(ShadowTest, ClampsItsSettingsAndIgnoresEqualValues)
{
    shadow.setFuzziness(0);
    EXPECT_EQ(shadow.radius(), 1);
    shadow.setFuzziness(9);
    EXPECT_EQ(shadow.radius(), 5);
    shadow.setDirection(7.0);
    EXPECT_DOUBLE_EQ(shadow.direction(), kTwoPi);
    shadow.setDirection(-1.0);
    EXPECT_DOUBLE_EQ(shadow.direction(), 0.0);
    shadow.setLength(1.5);
    EXPECT_DOUBLE_EQ(shadow.length(), 1.0);
    shadow.setIntensity(-0.5);
    EXPECT_DOUBLE_EQ(shadow.intensity(), 0.0);
    ASSERT_TRUE(waitForEmissions(1));

    // Equal values (after clamping) neither restart nor re-emit.
    QTest::qWait(50);
    const int before = collector.received.size();
    shadow.setIntensity(-2.0);
    shadow.setLength(1.0);
    shadow.setDirection(-0.1);
    shadow.setFuzziness(7);
    shadow.setShadowType(Shadow::NoShadow);
    QTest::qWait(50);
    EXPECT_EQ(collector.received.size(), before);
}

TEST_F(ShadowTest, NoShadowOrNoImageEmitsANullShadowAtTheOrigin)
{
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitForEmissions(1));
    EXPECT_TRUE(last().image.isNull());
    EXPECT_EQ(last().offset, QPoint(0, 0));

    shadow.setImage(cutOut(10, 10, {QRect(2, 2, 6, 6)}));
    ASSERT_TRUE(waitForEmissions(2));
    EXPECT_FALSE(last().image.isNull());
    shadow.setShadowType(Shadow::NoShadow);
    ASSERT_TRUE(waitForEmissions(3));
    EXPECT_TRUE(last().image.isNull());
    EXPECT_EQ(last().offset, QPoint(0, 0));
}

TEST_F(ShadowTest, RadiusOneFlatMaskIsThePyramidKernelAroundEachPixel)
{
    shadow.setFuzziness(1);
    shadow.setIntensity(1.0); // tint 240: alpha = 240 g / 255
    shadow.setImage(cutOut(1, 1, {QRect(0, 0, 1, 1)}));
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    const QImage mask = last().image;
    ASSERT_EQ(mask.size(), QSize(5, 5));
    // Kernel 1 1 1 / 1 2 1 / 1 1 1, sum 10: an opaque pixel gives g = 26 and 51 at the centre,
    // which sits at (radius, radius); the last two columns and rows stay 0.
    const int edge = qRound(240 * 26 / 255.0);
    const int centre = qRound(240 * 51 / 255.0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int expected = (x > 2 || y > 2) ? 0 : (x == 1 && y == 1) ? centre : edge;
            EXPECT_NEAR(alphaAt(mask, x, y), expected, 1) << x << ", " << y;
        }
    }
}

TEST_F(ShadowTest, RadiusOneOpaqueInteriorIsFullyShaded)
{
    shadow.setFuzziness(1);
    shadow.setIntensity(1.0);
    shadow.setLength(0.0);
    shadow.setImage(cutOut(6, 4, {QRect(0, 0, 6, 4)}));
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    const QImage mask = last().image;
    ASSERT_EQ(mask.size(), QSize(10, 8));
    // Length 0: the blurred silhouette is centred on the object.
    EXPECT_EQ(last().offset, QPoint(-1, -1));
    EXPECT_EQ(alphaAt(mask, 3, 3), 240); // g = 255 inside
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(alphaAt(mask, 8, i), 0);
        EXPECT_EQ(alphaAt(mask, 9, i), 0);
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(alphaAt(mask, i, 6), 0);
        EXPECT_EQ(alphaAt(mask, i, 7), 0);
    }
}

struct TintCase
{
    const char *name;
    double intensity;
    int alpha;
};
GLIM_CASE_NAME(TintCase, name);

class ShadowTintTest : public ShadowTest, public ::testing::WithParamInterface<TintCase>
{
};

TEST_P(ShadowTintTest, IntensityScalesTheOpaqueAlpha)
{
    shadow.setIntensity(GetParam().intensity);
    shadow.setImage(cutOut(20, 20, {QRect(0, 0, 20, 20)}));
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    EXPECT_EQ(alphaAt(last().image, 10, 10), GetParam().alpha);
    EXPECT_EQ(qRed(last().image.pixel(10, 10)), 0);
}

INSTANTIATE_TEST_SUITE_P(Tints, ShadowTintTest,
                         ::testing::Values(TintCase {"intensity 0", 0.0, 40},
                                           TintCase {"intensity 1", 1.0, 240},
                                           TintCase {"intensity 0.5", 0.5, 140}));

TEST_F(ShadowTest, FlatOffsetMovesAtMostATenthOfTheImage)
{
    shadow.setImage(cutOut(100, 50, {QRect(0, 0, 100, 50)}));
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    // Direction pi / 2 points left: x = trunc(-0.1 w length sin) - radius.
    shadow.setLength(1.0);
    shadow.setDirection(std::acos(-1.0) / 2);
    ASSERT_TRUE(waitForEmissions(3));
    EXPECT_EQ(last().offset, QPoint(-10 - 3, -3));
    shadow.setDirection(0.0); // down: y = -trunc(-0.1 h length cos) - radius
    ASSERT_TRUE(waitForEmissions(4));
    EXPECT_EQ(last().offset, QPoint(-3, 5 - 3));
}

/// 40 x 30 cut-out whose lowest non-transparent row (26) spans x 10 .. 20.
QImage footedCutOut()
{
    return cutOut(40, 30, {QRect(5, 0, 26, 26), QRect(10, 26, 11, 1)});
}

TEST_F(ShadowTest, StandingShadowStartsOneRowAboveTheCentreOfTheLowestRow)
{
    shadow.setLength(0.0);
    shadow.setImage(footedCutOut());
    shadow.setShadowType(Shadow::StandingShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    // Length 0: the tip is the foot (15, 25); the outline spans x 0 .. 40 (the far edge ends at
    // 15 + trunc(0.625 * 40)) and y 25 .. 29.
    EXPECT_EQ(last().offset, QPoint(0, 25));
    EXPECT_EQ(last().image.size(), QSize(41, 5));

    // Direction 0 at full length: stretch 1.4 around centreX 15 gives a far edge from
    // 15 - trunc(0.375 * 40 * 1.4) = -6 to 15 + 35 = 50; the tip lies below: mirrored.
    shadow.setLength(1.0);
    shadow.setDirection(0.0);
    ASSERT_TRUE(waitUntil([&] { return last().offset.x() == -6; }));
    EXPECT_EQ(last().offset, QPoint(-6, 29));
    EXPECT_EQ(last().image.size(), QSize(57, 55 - 29 + 1));
}

TEST_F(ShadowTest, DefaultDirectionFallsToTheRightAndUpward)
{
    const QImage image = cutOut(40, 40, {QRect(10, 0, 20, 40)});
    shadow.setLength(1.0);
    shadow.setImage(image);
    shadow.setShadowType(Shadow::StandingShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    const QImage standing = last().image;
    const QPoint offset = last().offset;
    // Direction 4.0: the tip lies trunc(40 cos 4.0) = 26 rows above the foot (row 38).
    EXPECT_EQ(offset.y(), 38 - 26);
    EXPECT_EQ(offset.y() + standing.height() - 1, 39); // the bottom edge of the object
    // Not mirrored, and narrower at the far (top) end than at the foot.
    auto shadedWidth = [&](int row) {
        int count = 0;
        for (int x = 0; x < standing.width(); ++x)
            count += alphaAt(standing, x, row) > 60 ? 1 : 0;
        return count;
    };
    const int nearRow = standing.height() - 4;
    const int farRow = 4;
    EXPECT_GT(shadedWidth(nearRow), 0);
    EXPECT_LT(shadedWidth(farRow), shadedWidth(nearRow));
    // The far end's shaded centre lies right of the object's centre column.
    int sum = 0;
    int count = 0;
    for (int x = 0; x < standing.width(); ++x) {
        if (alphaAt(standing, x, farRow) > 60) {
            sum += x;
            ++count;
        }
    }
    ASSERT_GT(count, 0);
    EXPECT_GT(offset.x() + sum / count, 20);
}

/// A cut-out big enough that a radius-5 flat mask takes a noticeable time.
QImage largeCutOut()
{
    return cutOut(500, 400, {QRect(50, 50, 400, 300)});
}

TEST_F(ShadowTest, IntensityReTintsTheLastMaskWhileANewOneIsComputed)
{
    shadow.setImage(largeCutOut());
    shadow.setFuzziness(1);
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitUntil([&] { return !collector.received.isEmpty() && !last().image.isNull(); }));
    const QSize radiusOneSize = last().image.size();
    const int before = collector.received.size();

    shadow.setFuzziness(5); // a new, slower computation
    shadow.setIntensity(1.0);
    // The re-tint is emitted at once from the GUI thread, with the radius-1 mask.
    ASSERT_TRUE(waitForEmissions(before + 1));
    EXPECT_EQ(collector.received[before].image.size(), radiusOneSize);
    EXPECT_EQ(alphaAt(collector.received[before].image, 250, 200), 240);
    // Then the radius-5 mask arrives, already with the new tint.
    ASSERT_TRUE(waitForEmissions(before + 2));
    EXPECT_EQ(last().image.size(), QSize(500 + 12, 400 + 12));
    EXPECT_EQ(alphaAt(last().image, 250, 200), 240);
}

TEST_F(ShadowTest, CancelledRunEmitsNothing)
{
    shadow.setImage(largeCutOut());
    shadow.setFuzziness(5);
    QElapsedTimer clock;
    clock.start();
    shadow.setShadowType(Shadow::FlatShadow);
    ASSERT_TRUE(waitForEmissions(1));
    const qint64 fullRun = clock.elapsed();

    shadow.setImage(largeCutOut()); // restarts
    shadow.cancel();
    QTest::qWait(int(2 * fullRun) + 50);
    EXPECT_EQ(collector.received.size(), 1);
}

TEST_F(ShadowTest, ResetRestoresTheDefaultsAndKeepsQuiet)
{
    shadow.setImage(cutOut(10, 10, {QRect(0, 0, 10, 10)}));
    shadow.setShadowType(Shadow::StandingShadow);
    shadow.setFuzziness(5);
    shadow.setDirection(1.0);
    ASSERT_TRUE(waitForEmissions(1));
    shadow.reset();
    QTest::qWait(30);
    const int after = collector.received.size();
    EXPECT_EQ(shadow.shadowType(), Shadow::NoShadow);
    EXPECT_DOUBLE_EQ(shadow.direction(), 4.0);
    EXPECT_DOUBLE_EQ(shadow.length(), 0.4);
    EXPECT_DOUBLE_EQ(shadow.intensity(), 0.5);
    EXPECT_EQ(shadow.radius(), 3);
    QTest::qWait(30);
    EXPECT_EQ(collector.received.size(), after);
}

} // namespace
