#include "compose/HighlightPainter.h"

#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPicture>

#include <cstdlib>

namespace {

TEST(HighlightPainterTest, DabFillsTheTruncatedRectangleAroundItsCentre)
{
    QPicture picture;
    QPainter painter(&picture);
    HighlightPainter::paintDab(painter, HighlightPoint {QPointF(100.7, 50.2), 13, 45});
    painter.end();
    EXPECT_EQ(picture.boundingRect(), QRect(86, 36, 28, 28));
}

TEST(HighlightPainterTest, DabTruncatesTowardZeroLeftOfTheOrigin)
{
    QPicture picture;
    QPainter painter(&picture);
    HighlightPainter::paintDab(painter, HighlightPoint {QPointF(-3.5, 2.5), 2, 45});
    painter.end();
    // -3.5 - 3 = -6.5 truncates to -6 (not down to -7); 2.5 - 3 = -0.5 truncates to 0.
    EXPECT_EQ(picture.boundingRect(), QRect(-6, 0, 6, 6));
}

struct GreyCase
{
    const char *name;
    int grey;
    int intensity;
    int centre; ///< grey + (255 - grey) x intensity / 255
};
GLIM_CASE_NAME(GreyCase, name);

class DabOnGreyTest : public ::testing::TestWithParam<GreyCase>
{
};

TEST_P(DabOnGreyTest, RaisesGreyTowardWhiteByTheIntensityAtTheCentreAndNothingAtTheEdge)
{
    const GreyCase c = GetParam();
    QImage mask(200, 100, QImage::Format_RGB32);
    mask.fill(qRgb(c.grey, c.grey, c.grey));
    {
        QPainter painter(&mask);
        HighlightPainter::paintDab(painter, HighlightPoint {QPointF(100.5, 50.5), 13, c.intensity});
    }
    EXPECT_NEAR(qRed(mask.pixel(100, 50)), c.centre, 2);
    // At the radius and beyond the gradient has no alpha left.
    for (const QPoint edge : {QPoint(87, 50), QPoint(114, 50), QPoint(100, 37), QPoint(100, 64)})
        EXPECT_EQ(qRed(mask.pixel(edge)), c.grey) << edge.x() << ", " << edge.y();
    // Outside the dab's rectangle nothing changes.
    EXPECT_EQ(qRed(mask.pixel(10, 10)), c.grey);
}

INSTANTIATE_TEST_SUITE_P(Greys, DabOnGreyTest,
                         ::testing::Values(GreyCase {"grey 0, intensity 45", 0, 45, 45},
                                           GreyCase {"grey 0, intensity 80", 0, 80, 80},
                                           GreyCase {"grey 100, intensity 45", 100, 45, 127},
                                           GreyCase {"grey 255, intensity 80", 255, 80, 255}));

/// A cut-out with varied colours and alpha, and a highlight layer of another colour with every
/// alpha 0.
struct Images
{
    QImage base;
    QImage layer;
};

Images makeImages()
{
    Images images {QImage(60, 40, QImage::Format_ARGB32), QImage(60, 40, QImage::Format_ARGB32)};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            images.base.setPixel(x, y, qRgba(3 * x, 5 * y, 90, x < 50 ? 255 : 4 * y));
            images.layer.setPixel(x, y, qRgba(250, 240 - y, 200, 0));
        }
    return images;
}

const QList<HighlightPoint> kDabs = {
    {QPointF(20.3, 15.8), 13, 45},
    {QPointF(24.0, 18.0), 13, 45},
    {QPointF(40.6, 30.1), 6, 80},
    {QPointF(58.0, 2.0), 25, 10},
};

TEST(HighlightPainterTest, ListRenderedAtOnceEqualsOneDabAtATime)
{
    Images atOnce = makeImages();
    const QImage rendered = HighlightPainter::renderHighlights(kDabs, atOnce.base, atOnce.layer);

    Images oneByOne = makeImages();
    QImage added;
    for (const HighlightPoint &dab : kDabs)
        added = HighlightPainter::addDab(dab, oneByOne.base, oneByOne.layer);

    EXPECT_EQ(oneByOne.layer, atOnce.layer);
    EXPECT_EQ(added, rendered);
}

TEST(HighlightPainterTest, ShowsTheLayerUnderTheDabsAndKeepsTheCutOutsAlpha)
{
    Images images = makeImages();
    const QImage base = images.base;
    const QImage result = HighlightPainter::renderHighlights(kDabs, images.base, images.layer);
    const QImage argb = result.convertToFormat(QImage::Format_ARGB32);

    // The layer's alpha is the dab opacity: nearly the intensity next to a dab's centre (the
    // pixel centre (40.5, 30.5) lies 0.41 from it, of a radius of 6), nothing far away.
    EXPECT_NEAR(qAlpha(images.layer.pixel(40, 30)), 80 * (1 - 0.41 / 6), 2);
    EXPECT_EQ(qAlpha(images.layer.pixel(5, 38)), 0);
    // Far from every dab the cut-out is unchanged; under a dab it moves toward the layer.
    EXPECT_EQ(argb.pixel(5, 38), base.pixel(5, 38));
    EXPECT_GT(qRed(argb.pixel(40, 30)), qRed(base.pixel(40, 30)) + 20);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_LE(std::abs(qAlpha(argb.pixel(x, y)) - qAlpha(base.pixel(x, y))), 1)
                << x << ", " << y;
}

TEST(HighlightPainterTest, WithoutALayerTheCutOutComesBackUnchanged)
{
    Images images = makeImages();
    QImage noLayer;
    EXPECT_EQ(HighlightPainter::renderHighlights(kDabs, images.base, noLayer), images.base);
    EXPECT_EQ(HighlightPainter::addDab(kDabs.first(), images.base, noLayer), images.base);
    EXPECT_TRUE(noLayer.isNull());
}

TEST(HighlightPainterTest, AnEmptyListClearsTheLayerAndLeavesTheCutOut)
{
    Images images = makeImages();
    const QImage result = HighlightPainter::renderHighlights(kDabs, images.base, images.layer);
    ASSERT_NE(result.convertToFormat(QImage::Format_ARGB32), images.base);
    const QImage cleared = HighlightPainter::renderHighlights({}, images.base, images.layer);
    // Equal as premultiplied colours (the semi-transparent pixels of a non-premultiplied base
    // are painted on in premultiplied form).
    EXPECT_EQ(cleared.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              images.base.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(qAlpha(images.layer.pixel(40, 30)), 0);
}

} // namespace
