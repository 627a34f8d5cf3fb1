/*
 * Exercises BackgroundTool, which paints a canvas-sized background of one of six types picked in
 * its options combo box: one colour, three two-colour gradients steered by two on-canvas handles,
 * a picture from a file, or a picture from the library. The fixture builds a CompositionWindow
 * with an 800 by 600 canvas, adds the tool and records its three announcement signals with
 * QSignalSpy, so each test can read the latest painted pixmap, image size and image pixmap.
 * Helpers find the pane's widgets by type, text or tooltip and answer modal dialogs through
 * ModalDialogs, which must be armed before the action that opens the dialog. Parameterised suites
 * check the controls each type shows and how the curly radius follows the slider, and free tests
 * check the static fan-angle and cover-painting functions.
 */
#include "compose/BackgroundTool.h"

#include "LibraryFixtures.h"
#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/CutOutObject.h"
#include "compose/GlimWidget.h"
#include "compose/HoverItem.h"
#include "compose/ImageLibraryChooserDialog.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"
#include "workspace/ModelImage.h"
#include "workspace/ToolPaletteButton.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace composefixtures;

// The first and second colours that the gradient checks expect at handle 1 and handle 2.
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);

/// Distance between two colours, channel by channel.
int colourDistance(QColor a, QColor b)
{
    // Takes the largest of the three channel differences, so a tolerance bounds the worst channel
    // and alpha is ignored. For example, (10, 20, 30) against (12, 15, 30) gives 5.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The window is created when the fixture is constructed, so SetUp can add the tool to it at once.
class BackgroundToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        // pictureFile writes into this folder, so the tests cannot run without it.
        ASSERT_TRUE(folder.isValid());
        // The pixel checks below assume this size, with the canvas centre at background pixel
        // (400, 300).
        setCanvas(800, 600);
        // The window takes the tool, and only a raw pointer is kept here.
        tool = window->addTool(
            std::make_unique<BackgroundTool>(nullptr, ToolOptions::instance(), view()));
        // The spies are created after the tool, so they miss any signals sent during its
        // construction. Tests such as the cancelled-dialog one rely on `sizes` and `pixmaps`
        // starting empty.
        backgrounds = std::make_unique<QSignalSpy>(tool, &BackgroundTool::backgroundChanged);
        sizes = std::make_unique<QSignalSpy>(tool, &BackgroundTool::backgroundSizeChanged);
        pixmaps = std::make_unique<QSignalSpy>(tool, &BackgroundTool::backgroundPixmapChanged);
    }
    void TearDown() override
    {
        // Destroys the window, and with it the tool and its handles, before the base fixture tears
        // down the document.
        window.reset();
        DocumentTest::TearDown();
    }

    GlimWidget *view() const { return window->glimWidget; }
    QWidget *pane() const { return tool->optionsPage(); }
    // findChild returns the first match, so this depends on the pane holding a single combo box;
    // the same holds for the slider below.
    QComboBox *typeBox() const { return pane()->findChild<QComboBox *>(); }
    QSlider *radiusSlider() const { return pane()->findChild<QSlider *>(); }
    // Returns the first pane descendant of type Widget whose text() equals `text`, or null when
    // none matches.
    template<class Widget> Widget *withText(const QString &text) const
    {
        for (Widget *widget : pane()->findChildren<Widget *>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
    // The file and library labels are found by tooltip because their text is the changing image
    // path.
    QLabel *labelWithTip(const QString &tip) const
    {
        for (QLabel *label : pane()->findChildren<QLabel *>())
            if (label->toolTip() == tip)
                return label;
        return nullptr;
    }
    // Tests dereference the result directly, so the pane must contain a label with this tooltip.
    QLabel *fileLabel() const { return labelWithTip("Current background image file"); }
    QLabel *libraryLabel() const { return labelWithTip("Current background image name"); }
    QList<ToolPaletteButton *> colourButtons() const
    {
        return pane()->findChildren<ToolPaletteButton *>();
    }
    QList<HoverItem *> handles() const
    {
        QList<HoverItem *> found;
        // Scene items in ascending stacking order. The tests treat index 0 as handle 1 and index 1
        // as handle 2.
        for (QGraphicsItem *item : view()->scene()->items(Qt::AscendingOrder))
            if (auto *handle = dynamic_cast<HoverItem *>(item))
                found.append(handle);
        return found;
    }
    /// The names of the pane's controls that are not hidden, in pane order.
    QStringList shownControls() const
    {
        QStringList shown;
        // Only direct children are listed, so widgets nested inside other widgets are not
        // reported. Widgets of any other type are skipped.
        for (QWidget *widget : pane()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (widget->isHidden())
                continue;
            // A label with a tooltip is reported by its tooltip, because its text is a path that
            // changes.
            if (auto *label = qobject_cast<QLabel *>(widget))
                shown << (label->toolTip().isEmpty() ? label->text() : label->toolTip());
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                shown << button->text();
            else if (qobject_cast<ToolPaletteButton *>(widget))
                shown << "colour button";
            else if (qobject_cast<QSlider *>(widget))
                shown << "slider";
        }
        return shown;
    }
    QImage background() const
    {
        // An empty spy gives a null image. Its pixelColor then returns an invalid colour, so the
        // pixel checks fail instead of crashing.
        return backgrounds->isEmpty() ? QImage()
                                      : backgrounds->last().at(0).value<QPixmap>().toImage();
    }
    QColor backgroundAt(int x, int y) const { return background().pixelColor(x, y); }
    // The indexes are 0 one colour, 1 wavy, 2 curly, 3 fan, 4 file and 5 library, in the order of
    // the visibility cases.
    void selectType(int type) { typeBox()->setCurrentIndex(type); }
    /// Writes a picture file and returns its path.
    QString pictureFile(const QString &name, const QImage &image) const
    {
        const QString path = folder.path() + "/" + name;
        // EXPECT rather than ASSERT, so the path is still returned when saving fails.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    /// Selects "Image from file..." and answers the file dialog with `path` (empty: cancel).
    void chooseFileType(const QString &path)
    {
        // The answer is queued before the selection because selecting type 4 opens the file dialog
        // while setCurrentIndex runs.
        ModalDialogs dialogs;
        if (path.isEmpty())
            dialogs.cancelFileDialog();
        else
            dialogs.chooseFile(path);
        selectType(4);
    }
    /// Selects "Image from library..." and chooses the library's picture at `row`.
    void chooseLibraryType(int row)
    {
        ModalDialogs dialogs;
        dialogs.answer<ImageLibraryChooserDialog>([row](ImageLibraryChooserDialog &dialog) {
            // Selects the row through the list view's selection model, using the library model's
            // index for `row`.
            dialog.findChild<QListView *>()->selectionModel()->select(
                LibraryModel::instance()->index(row), QItemSelectionModel::Select);
            dialog.accept();
        });
        selectType(5);
    }
    /// Clicks colour button `button` and picks `colour` in the colour dialog.
    void pickColour(int button, QColor colour)
    {
        ModalDialogs dialogs;
        dialogs.answer<QColorDialog>([colour](QColorDialog &dialog) {
            dialog.setCurrentColor(colour);
            dialog.accept();
        });
        // Button 0 sets the first colour and button 1 the second.
        colourButtons().at(button)->click();
    }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    ModelImage image;
    QTemporaryDir folder;
    BackgroundTool *tool = nullptr;
    std::unique_ptr<QSignalSpy> backgrounds;
    std::unique_ptr<QSignalSpy> sizes;
    std::unique_ptr<QSignalSpy> pixmaps;
};

// The defaults are: type 0, slider 4, handles 40 scene units above and below the canvas centre,
// and handles hidden until the tool is installed.
TEST_F(BackgroundToolTest, StartsWithOneWhiteColourAndItsButtonOnly)
{
    EXPECT_EQ(typeBox()->currentIndex(), 0);
    EXPECT_EQ(typeBox()->currentText(), "One Color");
    EXPECT_EQ(radiusSlider()->value(), 4);
    ASSERT_EQ(handles().size(), 2);
    EXPECT_EQ(handles()[0]->pos(), QPointF(0, -40));
    EXPECT_EQ(handles()[1]->pos(), QPointF(0, 40));
    EXPECT_TRUE(fileLabel()->text().isEmpty());
    EXPECT_TRUE(libraryLabel()->text().isEmpty());
    EXPECT_EQ(shownControls(), QStringList({"Background type:", "Color:", "colour button"}));
    EXPECT_FALSE(handles()[0]->isVisible());
    // Forces a paint, so `background()` has a pixmap even if none was announced during setup.
    tool->updateBackground();
    EXPECT_EQ(background().size(), QSize(800, 600));
    EXPECT_EQ(backgroundAt(400, 300), kWhite);
    EXPECT_EQ(tool->toolName(), "Choose Background");
}

TEST_F(BackgroundToolTest, ClosingTheImageResetsEverything)
{
    // Changes the type, the radius and a handle, so the reset of each can be seen after
    // imageClosed.
    selectType(2);
    radiusSlider()->setValue(6);
    handles()[0]->setPos(100, 100);
    emit view()->imageClosed();
    EXPECT_EQ(typeBox()->currentIndex(), 0);
    EXPECT_EQ(radiusSlider()->value(), 4);
    EXPECT_EQ(handles()[0]->pos(), QPointF(0, -40));
    EXPECT_EQ(shownControls(), QStringList({"Background type:", "Color:", "colour button"}));
}

// One case for each type: its combo index and the pane controls expected to be shown for it.
struct VisibilityCase
{
    const char *name;
    int type;
    QStringList controls;
};

GLIM_CASE_NAME(VisibilityCase, name);

class BackgroundVisibilityTest : public BackgroundToolTest,
                                 public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(BackgroundVisibilityTest, ShowsTheControlsOfTheTypeAndHandlesForGradientsWhileCurrent)
{
    const VisibilityCase &c = GetParam();
    // The image types need an answered dialog; otherwise the selection falls back to the previous
    // type, as the cancel tests show.
    if (c.type == 4)
        chooseFileType(pictureFile("file.png", solidImage(20, 20, Qt::red)));
    else if (c.type == 5)
        chooseLibraryType(0);
    else
        selectType(c.type);
    ASSERT_EQ(typeBox()->currentIndex(), c.type);
    EXPECT_EQ(shownControls(), c.controls);
    // Only wavy, curly and fan (indexes 1 to 3) use the handles.
    const bool gradient = c.type >= 1 && c.type <= 3;
    // The spy is made here so that it counts exactly the install and uninstall below. They must
    // announce true and then false.
    QSignalSpy allow(tool, &BackgroundTool::allowCutoutManipulation);
    tool->install(nullptr);
    EXPECT_EQ(handles()[0]->isVisible(), gradient);
    EXPECT_EQ(handles()[1]->isVisible(), gradient);
    tool->uninstall(nullptr);
    EXPECT_FALSE(handles()[0]->isVisible());
    ASSERT_EQ(allow.count(), 2);
    EXPECT_TRUE(allow.at(0).at(0).toBool());
    EXPECT_FALSE(allow.at(1).at(0).toBool());
}

// The controls shown by wavy and fan. Curly shows the same controls plus the radius label and
// slider.
const QStringList kTwoColours
    = {"Background type:", "Color 1:", "colour button", "Color 2:", "colour button"};

INSTANTIATE_TEST_SUITE_P(
    Types, BackgroundVisibilityTest,
    ::testing::Values(
        VisibilityCase {"OneColour", 0, {"Background type:", "Color:", "colour button"}},
        VisibilityCase {"Wavy", 1, kTwoColours},
        VisibilityCase {"Curly", 2, kTwoColours + QStringList({"Radius:", "slider"})},
        VisibilityCase {"Fan", 3, kTwoColours},
        VisibilityCase {
            "File", 4, {"Background type:", "Choose file...", "Current background image file"}},
        VisibilityCase {"Library",
                        5,
                        {"Background type:", "Choose image...", "Current background image name"}}),
    [](const ::testing::TestParamInfo<VisibilityCase> &info) {
        // Uses the case's name as the test name.
        return std::string(info.param.name);
    });

TEST_F(BackgroundToolTest, WavyRunsWhiteToGreyBetweenTheHandlesAndMirrorsBeyond)
{
    // The default colours are white at handle 1 and grey at handle 2.
    selectType(1);
    // Handle 1 at 40 above the centre (y 260), handle 2 at 40 below (y 340).
    EXPECT_LE(colourDistance(backgroundAt(400, 260), kWhite), 2);
    EXPECT_LE(colourDistance(backgroundAt(400, 340), kGrey), 2);
    const QColor middle = backgroundAt(400, 300);
    // Midway between 255 and 192 is 223.5, so the red channel is about 224.
    EXPECT_NEAR(middle.red(), 224, 3);
    // Reflection: y 380 lies 40 past handle 2, so it matches y 300, which lies 40 before it. y 420
    // lies 80 past and is back to white, and y 180 lies 80 above handle 1 and reaches grey.
    EXPECT_LE(colourDistance(backgroundAt(400, 380), middle), 3) << "mirrored beyond handle 2";
    EXPECT_LE(colourDistance(backgroundAt(400, 420), kWhite), 3);
    EXPECT_LE(colourDistance(backgroundAt(400, 180), kGrey), 3) << "mirrored beyond handle 1";
    EXPECT_EQ(backgroundAt(10, 300), middle) << "bands run across the canvas";
}

// A slider value and the radius in pixels it should produce on the 800 by 600 canvas.
struct CurlyCase
{
    int slider;
    int radius;
};

void PrintTo(const CurlyCase &c, std::ostream *out)
{
    *out << "slider " << c.slider << ", radius " << c.radius;
}

class CurlyRadiusTest : public BackgroundToolTest, public ::testing::WithParamInterface<CurlyCase>
{
};

// With the shorter side 600: slider 4 gives 600 / 3 = 200, slider 6 gives 600 / 1 = 600, and
// slider 1 gives 600 / 6 = 100.
TEST_P(CurlyRadiusTest, RadiusIsTheShorterSideDividedBySevenMinusTheSlider)
{
    // Both handles on the centre make the circles concentric: grey at the radius, white again
    // at twice the radius (reflected).
    handles()[0]->setPos(0, 0);
    handles()[1]->setPos(0, 0);
    selectType(2);
    radiusSlider()->setValue(GetParam().slider);
    const int r = GetParam().radius;
    EXPECT_LE(colourDistance(backgroundAt(400, 300), kWhite), 2);
    // Skips points beyond the 800-wide canvas; for example, radius 600 would put grey at x 1000.
    if (400 + r < 800) {
        EXPECT_LE(colourDistance(backgroundAt(400 + r, 300), kGrey), 3);
    }
    // Halfway to the radius, the colour is midway between white and grey.
    EXPECT_NEAR(backgroundAt(400 + r / 2, 300).red(), 224, 3);
    if (400 + 2 * r < 800) {
        // 2r - 1 keeps the point inside the canvas; for r = 200 it is x 799.
        EXPECT_LE(colourDistance(backgroundAt(400 + 2 * r - 1, 300), kWhite), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, CurlyRadiusTest,
                         ::testing::Values(CurlyCase {4, 200}, CurlyCase {6, 600},
                                           CurlyCase {1, 100}),
                         [](const ::testing::TestParamInfo<CurlyCase> &info) {
                             // Names each case by its slider value, e.g. "Slider4".
                             return "Slider" + std::to_string(info.param.slider);
                         });

TEST(FanAngleTest, MeasuredCounterClockwiseFromTheRightOnTheScreen)
{
    const QPointF centre(400, 300);
    // Screen y grows downwards, so a point above the centre (smaller y) is at 90 degrees. Angles
    // lie in [0, 360), so a point straight below gives 270, not -90. A point on the centre itself
    // gives 0.
    EXPECT_DOUBLE_EQ(BackgroundTool::fanAngle(centre, QPointF(400, 200)), 90);
    EXPECT_DOUBLE_EQ(BackgroundTool::fanAngle(centre, QPointF(400, 400)), 270);
    EXPECT_DOUBLE_EQ(BackgroundTool::fanAngle(centre, QPointF(500, 300)), 0);
    EXPECT_DOUBLE_EQ(BackgroundTool::fanAngle(centre, QPointF(300, 300)), 180);
    EXPECT_NEAR(BackgroundTool::fanAngle(centre, QPointF(500, 200)), 45, 1e-9);
    EXPECT_NEAR(BackgroundTool::fanAngle(centre, QPointF(300, 400)), 225, 1e-9);
    EXPECT_DOUBLE_EQ(BackgroundTool::fanAngle(centre, centre), 0);
}

TEST_F(BackgroundToolTest, FanStartsWhiteTowardsHandleTwo)
{
    // Handle 2 straight above handle 1: the fan starts at 90 degrees (up) with white and
    // turns counter-clockwise towards grey, so just clockwise of "up" it is nearly grey.
    handles()[0]->setPos(0, 0);
    // Handle 2 sits 100 above the centre, at background pixel (400, 200), so the fan starts at 90
    // degrees.
    handles()[1]->setPos(0, -100);
    selectType(3);
    // At y 200, x 398 is just counter-clockwise of the start (white), and x 403 is just clockwise,
    // where the full turn ends (nearly grey). The tolerance is wider because the colour changes
    // quickly near the seam.
    EXPECT_LE(colourDistance(backgroundAt(398, 200), kWhite), 6);
    EXPECT_LE(colourDistance(backgroundAt(403, 200), kGrey), 6);
    // (400, 400) lies at 270 degrees, half a turn from the start, so it shows the midway colour.
    EXPECT_NEAR(backgroundAt(400, 400).red(), 224, 4) << "half a turn away";
}

// The picture is scaled to cover the canvas and centred. 1000 by 500 on 800 by 800 scales by 800 /
// 500 = 1.6 to 1600 wide, so 400 canvas pixels (250 source pixels) are cut from each side. That
// leaves source columns 250 to 750, all green, as tested at the corners and centre.
TEST(CoverTest, WideImageOnASquareCanvasShowsItsMiddleSquare)
{
    // 1000 x 500: red, then the middle 500 green, then blue.
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 500; ++y)
        for (int x = 250; x < 1000; ++x)
            wide.setPixelColor(x, y, x < 750 ? QColor(Qt::green) : QColor(Qt::blue));
    QPixmap canvas(800, 800);
    canvas.fill(Qt::black);
    BackgroundTool::paintImageCovering(canvas, QPixmap::fromImage(wide));
    const QImage result = canvas.toImage();
    for (const QPoint &at :
         {QPoint(3, 3), QPoint(796, 3), QPoint(400, 400), QPoint(3, 796), QPoint(796, 796)})
        EXPECT_LE(colourDistance(result.pixelColor(at), Qt::green), 10) << at.x() << "," << at.y();
}

// 100 by 400 on 200 by 200 scales by 2 to 800 high, so 300 canvas rows (150 source rows) are cut
// from the top and bottom. That leaves the green rows 150 to 250 at both edges.
TEST(CoverTest, TallImageIsCutTopAndBottom)
{
    QImage tall(100, 400, QImage::Format_RGB32);
    tall.fill(Qt::red);
    for (int y = 150; y < 250; ++y)
        for (int x = 0; x < 100; ++x)
            tall.setPixelColor(x, y, Qt::green);
    QPixmap canvas(200, 200);
    BackgroundTool::paintImageCovering(canvas, QPixmap::fromImage(tall));
    EXPECT_LE(colourDistance(canvas.toImage().pixelColor(100, 3), Qt::green), 10);
    EXPECT_LE(colourDistance(canvas.toImage().pixelColor(100, 196), Qt::green), 10);
}

TEST_F(BackgroundToolTest, FileImageCoversTheCanvasAndIsAnnounced)
{
    // A square canvas, so the cover crop matches the CoverTest example and the red left quarter
    // falls outside the canvas.
    setCanvas(800, 800);
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 250; ++x)
            wide.setPixelColor(x, y, Qt::red);
    const QString path = pictureFile("wide.png", wide);
    chooseFileType(path);
    EXPECT_EQ(typeBox()->currentIndex(), 4);
    EXPECT_EQ(fileLabel()->text(), path);
    EXPECT_EQ(background().size(), QSize(800, 800));
    EXPECT_LE(colourDistance(backgroundAt(3, 400), Qt::green), 10);
    ASSERT_FALSE(sizes->isEmpty());
    // The size and pixmap signals, and the document, carry the picture's own size, not the canvas
    // size.
    EXPECT_EQ(sizes->last().at(0).toSize(), QSize(1000, 500));
    EXPECT_EQ(pixmaps->last().at(0).value<QPixmap>().size(), QSize(1000, 500));
    EXPECT_EQ(document()->backgroundImageSize(), QSize(1000, 500));
}

TEST_F(BackgroundToolTest, FirstFileDialogOpensInTheDocumentsFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder must exist for the dialog to open there.
    ASSERT_TRUE(QDir().mkpath(documents));
    ModalDialogs dialogs;
    dialogs.cancelFileDialog();
    // chooseFile returns false when the dialog is cancelled. seen() records each dialog shown,
    // with the folder it opened in.
    EXPECT_FALSE(tool->chooseFile());
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen()[0].folder, QDir(documents).absolutePath());
}

TEST_F(BackgroundToolTest, CancelledFileDialogReturnsToThePreviousTypeSilently)
{
    selectType(1);
    const int paintedBefore = backgrounds->count();
    QSignalSpy typeSignals(typeBox(), &QComboBox::currentIndexChanged);
    chooseFileType(QString());
    EXPECT_EQ(typeBox()->currentIndex(), 1);
    // Only the user's change to type 4 is signalled; the return to type 1 emits no
    // currentIndexChanged.
    EXPECT_EQ(typeSignals.count(), 1) << "only the user's own change";
    EXPECT_EQ(shownControls(), kTwoColours);
    EXPECT_EQ(backgrounds->count(), paintedBefore);
    EXPECT_TRUE(sizes->isEmpty());
    EXPECT_TRUE(pixmaps->isEmpty());
}

TEST_F(BackgroundToolTest, UnreadableOrMissingFilesChangeNothing)
{
    // A file with a picture extension but text content, so loading it fails.
    const QString notAPicture = folder.path() + "/notes.png";
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    chooseFileType(notAPicture);
    EXPECT_EQ(typeBox()->currentIndex(), 0);
    EXPECT_TRUE(fileLabel()->text().isEmpty());
    EXPECT_TRUE(sizes->isEmpty());
}

TEST_F(BackgroundToolTest, ChoosingTheShownFileAgainDoesNothing)
{
    // After the first choice, choosing the same path again must return false and announce no new
    // size.
    const QString path = pictureFile("same.png", solidImage(30, 20, Qt::blue));
    chooseFileType(path);
    const int sizesBefore = sizes->count();
    ModalDialogs dialogs;
    dialogs.chooseFile(path);
    EXPECT_FALSE(tool->chooseFile());
    // The dialog is still shown and answered; only the reload is skipped.
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(sizes->count(), sizesBefore);
}

TEST_F(BackgroundToolTest, LeavingAnImageTypeAnnouncesNoImageOnceAndColourTypesNever)
{
    chooseFileType(pictureFile("leave.png", solidImage(30, 20, Qt::blue)));
    sizes->clear();
    pixmaps->clear();
    selectType(0);
    ASSERT_EQ(sizes->count(), 1);
    // Leaving an image type announces an invalid QSize(-1, -1) and a null pixmap, once.
    EXPECT_EQ(sizes->at(0).at(0).toSize(), QSize(-1, -1));
    ASSERT_EQ(pixmaps->count(), 1);
    EXPECT_TRUE(pixmaps->at(0).at(0).value<QPixmap>().isNull());
    selectType(1);
    selectType(3);
    selectType(0);
    // Moving between colour types sends no further image announcements.
    EXPECT_EQ(sizes->count(), 1);
    EXPECT_EQ(pixmaps->count(), 1);
    // Coming back uses the image chosen before, without a dialog.
    selectType(4);
    EXPECT_EQ(sizes->last().at(0).toSize(), QSize(30, 20));
}

TEST_F(BackgroundToolTest, LibraryImageShowsItsPathBelowTheLibraryFolder)
{
    // Finds the row of the fixture library's c/x.jpg, a 50 by 50 picture.
    chooseLibraryType(
        LibraryModel::instance()->indexOf(LibraryModel::folderPath() + "c/x.jpg").row());
    EXPECT_EQ(libraryLabel()->text(), "c/x.jpg");
    ASSERT_FALSE(sizes->isEmpty());
    EXPECT_EQ(sizes->last().at(0).toSize(), QSize(50, 50));
    QString initiallySelected;
    ModalDialogs dialogs;
    // Reopening the dialog must preselect the current picture. Rejecting it makes chooseImage
    // return false and leaves the label unchanged.
    dialogs.answer<ImageLibraryChooserDialog>([&](ImageLibraryChooserDialog &dialog) {
        initiallySelected = dialog.selectedPath();
        dialog.reject();
    });
    EXPECT_FALSE(tool->chooseImage());
    EXPECT_EQ(initiallySelected, LibraryModel::folderPath() + "c/x.jpg");
    EXPECT_EQ(libraryLabel()->text(), "c/x.jpg");
}

TEST_F(BackgroundToolTest, CancelledLibraryDialogReturnsToThePreviousType)
{
    selectType(3);
    ModalDialogs dialogs;
    dialogs.answer<ImageLibraryChooserDialog>(
        [](ImageLibraryChooserDialog &dialog) { dialog.reject(); });
    // The rejected library dialog sends the type back to fan.
    selectType(5);
    EXPECT_EQ(typeBox()->currentIndex(), 3);
    EXPECT_TRUE(sizes->isEmpty());
}

TEST_F(BackgroundToolTest, ColourDialogChoiceRepaintsAndCancelChangesNothing)
{
    pickColour(0, QColor(10, 20, 30));
    // With the one-colour type, the picked first colour fills the whole canvas.
    EXPECT_EQ(backgroundAt(5, 5), QColor(10, 20, 30));
    const int painted = backgrounds->count();
    ModalDialogs dialogs;
    dialogs.answer<QColorDialog>([](QColorDialog &dialog) { dialog.reject(); });
    colourButtons().at(0)->click();
    // A rejected colour dialog must not repaint.
    EXPECT_EQ(backgrounds->count(), painted);
}

TEST_F(BackgroundToolTest, NegativeCanvasIsNotPaintedZeroGivesANullPixmap)
{
    const int painted = backgrounds->count();
    // A negative width paints nothing. A zero width paints once and announces a null pixmap.
    document()->setCanvasRect(QRectF(0, 0, -5, 10));
    EXPECT_EQ(backgrounds->count(), painted);
    document()->setCanvasRect(QRectF(0, 0, 0, 10));
    ASSERT_EQ(backgrounds->count(), painted + 1);
    EXPECT_TRUE(backgrounds->last().at(0).value<QPixmap>().isNull());
}

TEST_F(BackgroundToolTest, BackgroundGoesToTheDocumentAtTheCanvasCentre)
{
    selectType(1);
    QGraphicsPixmapItem *item = nullptr;
    // The background item is found by its z value of 10; if several items match, the last one
    // wins.
    for (QGraphicsItem *candidate : view()->scene()->items())
        if (candidate->zValue() == 10)
            item = dynamic_cast<QGraphicsPixmapItem *>(candidate);
    ASSERT_NE(item, nullptr);
    // The item is centred on the scene origin and follows changes to the canvas size.
    EXPECT_EQ(item->sceneBoundingRect(), QRectF(-400, -300, 800, 600));
    setCanvas(300, 200);
    EXPECT_EQ(item->sceneBoundingRect(), QRectF(-150, -100, 300, 200));
    EXPECT_EQ(background().size(), QSize(300, 200));
}

TEST_F(BackgroundToolTest, HandlesKeepTheirScreenSizeAtTwoHundredPercent)
{
    emit view()->zoomedTo(2.0);
    for (HoverItem *handle : handles()) {
        // At zoom 2, the scene size is 16, and at zoom 0.5 it is 64, so the handles stay 32 screen
        // pixels wide. z 500 keeps them above the background at 10.
        EXPECT_EQ(handle->sceneBoundingRect().size(), QSizeF(16, 16));
        EXPECT_EQ(handle->zValue(), 500);
    }
    emit view()->zoomedTo(0.5);
    EXPECT_EQ(handles()[0]->sceneBoundingRect().size(), QSizeF(64, 64));
}

TEST_F(BackgroundToolTest, DraggingAHandleRepaintsTheGradient)
{
    // A real mouse drag needs the window shown, the compose tab current and the tool installed.
    ASSERT_TRUE(window->showAndWait());
    window->showTab(ImageView::Compose);
    ASSERT_TRUE(tool->installSlot());
    selectType(1);
    ASSERT_TRUE(handles()[1]->isVisible());
    QWidget *viewport = view()->viewport();
    const QPoint from = view()->mapFromScene(handles()[1]->pos());
    const QPoint to = view()->mapFromScene(QPointF(0, 120));
    const int painted = backgrounds->count();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand so that the move carries the held left button in its buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(handles()[1]->pos().y(), 120, 2);
    EXPECT_GE(backgrounds->count(), painted + 2) << "the move and the release repaint";
    // Now 160 pixels from handle to handle: grey at y = 300 + 120.
    EXPECT_LE(colourDistance(backgroundAt(400, 420), kGrey), 3);
}

/// Paints each type on a portrait canvas with a cut-out in the view, checks that the view shows
/// it, and, when GLIM_GRAB_DIR names a folder, saves the window as background-<type>.png there.
TEST_F(BackgroundToolTest, ViewShowsEachTypeBehindTheCutout)
{
    // The test photographs come from the test data folder. The test is skipped when they are
    // missing.
    const QString kite = QStringLiteral(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg");
    const QString astronaut = QStringLiteral(GLIM_TESTDATA_DIR "/astronaut-512.png");
    if (!QFileInfo::exists(kite) || !QFileInfo::exists(astronaut))
        GTEST_SKIP() << "test photographs not found in " GLIM_TESTDATA_DIR;
    setCanvas(450, 600);
    ASSERT_TRUE(window->showAndWait());
    window->showTab(ImageView::Compose);
    ASSERT_TRUE(tool->installSlot());
    // Puts a cut-out picture in front of the background, so the check looks past it at the canvas
    // corner.
    view()->cutOutObject()->updateImage(QPixmap(astronaut));
    // A blue second colour makes the gradients easy to see in the saved pictures.
    pickColour(1, QColor(40, 90, 170));
    const QString grabFolder = qEnvironmentVariable("GLIM_GRAB_DIR");
    const QStringList names = {"one-color", "wavy", "curly", "fan", "file", "library"};
    for (int type = 0; type < 6; ++type) {
        if (type == 4)
            chooseFileType(kite);
        else if (type == 5)
            chooseLibraryType(1);
        else
            selectType(type);
        ASSERT_EQ(typeBox()->currentIndex(), type);
        // Moves handle 2 so that curly and fan show off-centre shapes.
        if (type == 2)
            handles()[1]->setPos(60, -30);
        if (type == 3)
            handles()[1]->setPos(80, -80);
        tool->updateBackground();
        // Lets the view repaint before the viewport is grabbed.
        QTest::qWait(30);
        const QImage shown = view()->viewport()->grab().toImage();
        // The 450 by 600 canvas spans (-225, -300) to (225, 300) in the scene, so this point
        // matches background pixel (10, 10).
        const QPoint corner = view()->mapFromScene(QPointF(-215, -290));
        EXPECT_LE(colourDistance(shown.pixelColor(corner), background().pixelColor(10, 10)), 6)
            << names[type].toStdString();
        // Window pictures are saved only when GLIM_GRAB_DIR is set.
        if (!grabFolder.isEmpty()) {
            EXPECT_TRUE(window->grab().save(grabFolder + "/background-" + names[type] + ".png"));
        }
    }
}

} // namespace
