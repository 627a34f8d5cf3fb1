/*
 * Exercises the logo import tool on an 800 x 600 canvas. SetUp builds a view and the tool, finds
 * the logo item in the scene by its z value, and takes the slider and the two buttons from the
 * tool's options page. Each test answers the tool's file dialog through ModalDialogs, then checks
 * the logo's pixmap, its scene rectangle, the logoUpdated signal and the state of the controls.
 */
#include "compose/ImportLogoTool.h"

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/GlimImageObject.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

namespace {

using composefixtures::DocumentTest;

// SetUp takes every scene item at this z value as the logo, so if several items shared it, the
// last one listed would be used.
constexpr qreal kLogoZ = 250;

class ImportLogoToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setCanvas(800, 600);
        view = std::make_unique<GlimWidget>();
        // The logo item is already in the scene once the tool exists, before any file is chosen,
        // as the assertion below requires.
        tool = std::make_unique<ImportLogoTool>(nullptr, nullptr, view.get());
        for (QGraphicsItem *item : view->scene()->items())
            if (item->zValue() == kLogoZ)
                logo = static_cast<GlimImageObject *>(item);
        ASSERT_NE(logo, nullptr);
        slider = tool->optionsPage()->findChild<QSlider *>();
        // Every button not labelled "Remove logo" becomes addButton, so the add button is found
        // whatever its label ("Add logo" or "Replace logo").
        for (QPushButton *button : tool->optionsPage()->findChildren<QPushButton *>())
            (button->text() == "Remove logo" ? removeButton : addButton) = button;
    }

    void TearDown() override
    {
        // The tool was built on a raw pointer to the view, so it is destroyed before that view.
        tool.reset();
        view.reset();
        DocumentTest::TearDown();
    }

    /// Writes a picture file into the test folder and returns its path.
    QString writePicture(const QString &name, const QImage &image)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The dialog answer is queued before addLogo runs, so the file dialog the tool opens picks
    // `path` without user input.
    void addLogoFrom(const QString &path)
    {
        ModalDialogs dialogs;
        dialogs.chooseFile(path);
        tool->addLogo();
    }

    QTemporaryDir folder;
    std::unique_ptr<GlimWidget> view;
    std::unique_ptr<ImportLogoTool> tool;
    GlimImageObject *logo = nullptr;
    QSlider *slider = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
};

struct CapCase
{
    const char *name;
    QSize file;
    QSize loaded;
};
GLIM_CASE_NAME(CapCase, name);

class LogoCapTest : public ImportLogoToolTest, public ::testing::WithParamInterface<CapCase>
{
};

TEST_P(LogoCapTest, LongerSideIsCappedAt200)
{
    addLogoFrom(writePicture(
        "logo.png",
        composefixtures::solidImage(GetParam().file.width(), GetParam().file.height(), Qt::blue)));
    EXPECT_EQ(logo->pixmap().size(), GetParam().loaded);
}

// Only shrinking happens, keeping the aspect ratio: 1000 x 400 scales by 200 / 1000 to 200 x 80,
// 100 x 400 scales by 200 / 400 to 50 x 200, and 150 x 50 stays as it is.
INSTANTIATE_TEST_SUITE_P(Sizes, LogoCapTest,
                         ::testing::Values(CapCase {"1000x400", {1000, 400}, {200, 80}},
                                           CapCase {"300x300", {300, 300}, {200, 200}},
                                           CapCase {"150x50", {150, 50}, {150, 50}},
                                           CapCase {"100x400", {100, 400}, {50, 200}}));

TEST_F(ImportLogoToolTest, NewLogoFitsIntoThirtyPercentOfTheCanvasAtItsCentre)
{
    QSignalSpy reported(tool.get(), &ImportLogoTool::logoUpdated);
    addLogoFrom(writePicture("logo.png", composefixtures::solidImage(1000, 400, Qt::blue)));

    // 200 x 80 into 240 x 180: 240 x 96, centred on the canvas.
    EXPECT_TRUE(logo->isVisible());
    EXPECT_EQ(logo->sceneBoundingRect(), QRectF(-120, -48, 240, 96));
    ASSERT_FALSE(reported.isEmpty());
    const auto args = reported.last();
    // The signal carries the image at its shown size and its top-left corner in scene coordinates,
    // where the canvas centre is the origin.
    EXPECT_EQ(args.at(0).value<QImage>().size(), QSize(240, 96));
    EXPECT_EQ(args.at(1).toPointF(), QPointF(-120, -48));
    EXPECT_EQ(addButton->text(), "Replace logo");
    EXPECT_TRUE(removeButton->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
}

TEST_F(ImportLogoToolTest, TransparencyKeepsOnlyPartOfTheOpacityAndNoneWhereThereWasNone)
{
    QImage picture = composefixtures::solidImage(100, 50, Qt::red);
    for (int x = 0; x < 10; ++x)
        picture.setPixelColor(x, 0, Qt::transparent);
    addLogoFrom(writePicture("logo.png", picture));

    // The slider removes opacity: at 224 an opaque pixel keeps 255 - 224 = 31, and a pixel that
    // was fully transparent stays at 0 instead of going negative.
    slider->setValue(224);
    const QImage faded = logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(faded.pixel(50, 25)), 31);
    EXPECT_EQ(qAlpha(faded.pixel(5, 0)), 0);
    slider->setValue(0);
    EXPECT_EQ(qAlpha(logo->pixmap().toImage().pixel(50, 25)), 255);
}

TEST_F(ImportLogoToolTest, ReplacingPutsTheNewLogoAtTheCentreWithFullOpacity)
{
    addLogoFrom(writePicture("first.png", composefixtures::solidImage(200, 80, Qt::red)));
    slider->setValue(100);
    logo->setPos(150, 100);
    // The second picture, 100 x 100, is under the 200 cap and stays unscaled, so (50, 50) is its
    // centre pixel.
    addLogoFrom(writePicture("second.png", composefixtures::solidImage(100, 100, Qt::green)));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(logo->pos(), QPointF(0, 0));
    EXPECT_EQ(qAlpha(logo->pixmap().toImage().pixel(50, 50)), 255);
}

TEST_F(ImportLogoToolTest, RemovalReportsANullLogoAtTheOrigin)
{
    addLogoFrom(writePicture("logo.png", composefixtures::solidImage(200, 80, Qt::red)));
    slider->setValue(50);
    // The spy starts after the add so that its last entry comes from the removal.
    QSignalSpy reported(tool.get(), &ImportLogoTool::logoUpdated);
    tool->removeLogo();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_TRUE(reported.last().at(0).value<QImage>().isNull());
    EXPECT_EQ(reported.last().at(1).toPointF(), QPointF(0, 0));
    EXPECT_FALSE(logo->isVisible());
    EXPECT_EQ(addButton->text(), "Add logo");
    EXPECT_FALSE(removeButton->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(ImportLogoToolTest, ClosedImageRemovesTheLogo)
{
    addLogoFrom(writePicture("logo.png", composefixtures::solidImage(200, 80, Qt::red)));
    emit view->imageClosed();
    EXPECT_FALSE(logo->isVisible());
}

TEST_F(ImportLogoToolTest, CanvasGrowthKeepsPlaceAndRelativeSizeWithinHalfTheShorterSide)
{
    setCanvas(400, 300);
    addLogoFrom(writePicture("logo.png", composefixtures::solidImage(200, 80, Qt::red)));
    // Fitted into 120 x 90: 120 x 48; bring it to 100 x 40 and away from the centre.
    logo->scaleBy(Qt::KeepAspectRatio, 100.0 / 120, 100.0 / 120);
    logo->updateTransform();
    logo->setPos(50, -30);
    // Going from 400 x 300 to 800 x 600 multiplies the area by 4, so sizes and the offset from the
    // centre scale by 2: 100 x 40 becomes 200 x 80 and (50, -30) becomes (100, -60).
    setCanvas(800, 600);
    EXPECT_NEAR(logo->sceneBoundingRect().width(), 200, 1e-6);
    EXPECT_NEAR(logo->sceneBoundingRect().height(), 80, 1e-6);
    EXPECT_EQ(logo->pos(), QPointF(100, -60));

    // To 2000 x 600: sqrt(2.5) would make it 316 wide, past half the shorter side: capped at 300.
    setCanvas(2000, 600);
    EXPECT_NEAR(logo->sceneBoundingRect().width(), 300, 1e-6);
    // A logo already at the cap stays at its size.
    setCanvas(2400, 600);
    EXPECT_NEAR(logo->sceneBoundingRect().width(), 300, 1e-6);
}

TEST_F(ImportLogoToolTest, DialogOpensInTheFolderOfTheLastChosenFileEvenANonPicture)
{
    QDir(folder.path()).mkdir("sub");
    const QString notAPicture = folder.filePath("sub/notes.png");
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    ModalDialogs dialogs;
    // Two answers are queued in order: the first dialog gets the file that is not a picture, which
    // shows no logo, and the second is cancelled.
    dialogs.chooseFile(notAPicture).cancelFileDialog();
    tool->addLogo();
    EXPECT_FALSE(logo->isVisible()); // nothing shown
    tool->addLogo();
    ASSERT_EQ(dialogs.seen().size(), 2);
    EXPECT_EQ(dialogs.seen().at(1).folder, QFileInfo(notAPicture).absolutePath());
    EXPECT_FALSE(logo->isVisible());
}

} // namespace
