#include "app/PngBuilder.h"
#include "app/ProcessRun.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QString windowDriver = QStringLiteral(GLIM_WINDOW_DRIVER);

/// The input picture: a red box standing on a plain sky-blue background.
constexpr QSize pictureSize(160, 120);
const QRect box(90, 40, 50, 60);

/// A control-file run of the whole program with its real main window; the driver plays the user.
class ControlFileWindowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(QColor(110, 170, 230));
        QPainter painter(&picture);
        painter.fillRect(box, QColor(200, 30, 20));
        painter.end();
        ASSERT_TRUE(picture.save(run.path("in.png"), "PNG"));
        QFile control(run.path("job.xml"));
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write(
            R"(<job><in id="imageIn" src="in.png"/><out id="imageOut" src="out.png"/></job>)");
    }

    int runWindow(const QStringList &user)
    {
        return run.run(windowDriver,
                       run.settingsOptions() + user
                           + QStringList {"--", "--xmlgp", run.path("job.xml")});
    }

    std::string transcript() const { return (run.output + run.errors).toStdString(); }

    ProcessRun run;
};

/// A stroke over the sky, then Save and Apply (Ctrl+S): the program ends with 0 and writes the
/// cut-out over the input's pixels as an 8-bit RGBA PNG at "imageOut", the sky transparent under
/// and around the stroke, the box opaque and red.
TEST_F(ControlFileWindowRun, AStrokeThenSaveAndApplyWritesTheCutOut)
{
    ASSERT_EQ(runWindow({"--user", "stroke", "--from", "8,15", "--to", "150,15"}), 0)
        << transcript();
    EXPECT_TRUE(run.output.contains("analysed")) << transcript();
    EXPECT_TRUE(run.output.contains("tool Delete Local Brush")) << transcript();
    EXPECT_FALSE(run.output.contains("unexpected dialog")) << transcript();
    QFile written(run.path("out.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << transcript();
    const QByteArray png = written.readAll();
    const PngHeader header = readPngHeader(png);
    EXPECT_EQ(header.width, std::uint32_t(pictureSize.width()));
    EXPECT_EQ(header.height, std::uint32_t(pictureSize.height()));
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 6);
    const QImage out = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), pictureSize);
    for (const QPoint sky : {QPoint(10, 15), QPoint(80, 15), QPoint(148, 15), QPoint(20, 100)})
        EXPECT_EQ(qAlpha(out.pixel(sky)), 0) << sky.x() << "," << sky.y();
    const QRgb inside = out.pixel(box.center());
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_EQ(qRed(inside), 200);
    EXPECT_EQ(qGreen(inside), 30);
    EXPECT_EQ(qBlue(inside), 20);
}

/// Exit (Ctrl+Q) without a mark ends the run with 0 and writes nothing.
TEST_F(ControlFileWindowRun, UntouchedExitWritesNothing)
{
    ASSERT_EQ(runWindow({"--user", "untouched"}), 0) << transcript();
    EXPECT_TRUE(run.output.contains("analysed")) << transcript();
    EXPECT_TRUE(run.output.contains("key Ctrl+Q")) << transcript();
    EXPECT_FALSE(run.output.contains("unexpected dialog")) << transcript();
    EXPECT_FALSE(QFile::exists(run.path("out.png")));
}

} // namespace
