#include "app/ProcessRun.h"
#include "testsupport/CaseNames.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const QString windowDriver = QStringLiteral(GLIM_WINDOW_DRIVER);

/// The composition's starting canvas: portrait, 300 x 400, centred on the origin.
const QString portraitCanvas = QStringLiteral("canvas -150,-200 300x400");
constexpr QSize finalSize(300, 400);
/// How far a final-picture pixel may stray from white and still be background (JPEG noise).
constexpr int backgroundTolerance = 12;
/// How far the two final pictures of one photo may differ in a channel.
constexpr int sameTolerance = 3;

struct PhotoCase
{
    const char *name;
    QSize size;
};
GLIM_CASE_NAME(PhotoCase, name);

/// The photo: a dark red object on an opaque sky-blue background that reaches every edge.
void writePhoto(const QString &path, QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(QColor(110, 170, 230));
    const QRect object(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
    QPainter painter(&photo);
    painter.fillRect(object, QColor(150, 20, 20));
    painter.end();
    ASSERT_TRUE(photo.save(path, "PNG"));
}

/// The text after "<stage> " on the driver's placement line (empty when there is none).
QString placementAfter(const QString &output, const QString &stage)
{
    const QRegularExpression line(QStringLiteral("^%1 (canvas .*)$").arg(stage),
                                  QRegularExpression::MultilineOption);
    return line.match(output).captured(1);
}

bool isBackground(const QImage &picture, QPoint at)
{
    const QColor colour = picture.pixelColor(at);
    return std::min({colour.red(), colour.green(), colour.blue()}) >= 255 - backgroundTolerance;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

/// The whole program started on a photo (launch mode 0) with its real main window; the driver
/// reports the placement, then opens the same photo again as File > Open does and reports again.
class StartUpPhotoPlacement : public ::testing::TestWithParam<PhotoCase>
{
protected:
    std::string transcript() const { return (run.output + run.errors).toStdString(); }

    ProcessRun run;
};

/// The photo named on the command line meets the portrait canvas, and its cut-out lands on the
/// same rectangle, and gives the same final picture with background along all four sides, as the
/// same photo opened from the menu.
TEST_P(StartUpPhotoPlacement, IsPlacedAsByFileOpen)
{
    const QString photo = run.path("photo.png");
    writePhoto(photo, GetParam().size);
    ASSERT_EQ(run.run(windowDriver,
                      run.settingsOptions() + QStringList {"--user", "placement", "--", photo}),
              0)
        << transcript();
    EXPECT_FALSE(run.output.contains("unexpected dialog")) << transcript();

    const QString atStartUp = placementAfter(run.output, "startup");
    const QString reopened = placementAfter(run.output, "reopened");
    ASSERT_FALSE(atStartUp.isEmpty()) << transcript();
    ASSERT_FALSE(reopened.isEmpty()) << transcript();
    EXPECT_TRUE(atStartUp.startsWith(portraitCanvas + " ")) << atStartUp.toStdString();
    EXPECT_EQ(atStartUp.toStdString(), reopened.toStdString());

    const QImage first = QImage(run.path("startup.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage second = QImage(run.path("reopened.jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(first.size(), finalSize) << transcript();
    ASSERT_EQ(second.size(), finalSize) << transcript();
    const int midX = finalSize.width() / 2;
    const int midY = finalSize.height() / 2;
    for (const QPoint side : {QPoint(1, midY), QPoint(finalSize.width() - 2, midY), QPoint(midX, 1),
                              QPoint(midX, finalSize.height() - 2)})
        EXPECT_TRUE(isBackground(first, side)) << side.x() << "," << side.y();
    EXPECT_LE(largestDifference(first, second), sameTolerance);
}

INSTANTIATE_TEST_SUITE_P(StartUpPhoto, StartUpPhotoPlacement,
                         ::testing::Values(PhotoCase {"Landscape500x333", QSize(500, 333)},
                                           PhotoCase {"Portrait333x500", QSize(333, 500)}),
                         [](const ::testing::TestParamInfo<PhotoCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
