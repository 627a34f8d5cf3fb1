/*
 * Exercises WorkspaceHarness with Google Test: one test checks the arrangement the constructor
 * builds, one builds and destroys two harnesses in turn, each opening a generated picture dropped
 * on its canvas, one hands loadFile a file no reader accepts, and an optional one saves a
 * screenshot. The helpers write the picture, paint tool icons, add test tools to the palette, send
 * drag-and-drop events to the canvas and wait for the document model to announce an image.
 */
#include "workspace/WorkspaceHarness.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/NoTool.h"
#include "workspace/TipWindow.h"
#include "workspace/ToolBarPalette.h"
#include "workspace/ToolOptions.h"

#include "workspace/TestTool.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Used only by the screenshot test.
const QString coffee = QStringLiteral(GLIM_TESTDATA_DIR "/coffee-600x400.png");

/// A 600 x 400 PNG with a diagonal gradient, written into `folder`; returns its path.
QString writeTestPicture(const QTemporaryDir &folder)
{
    // Red rises with x and green with y: x = 599 gives 255, while x = 300 gives 300 * 255 / 599 =
    // 127 in integer division; blue stays 128.
    QImage picture(600, 400, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 599, y * 255 / 399, 128));
    }
    const QString path = folder.filePath("picture.png");
    picture.save(path, "PNG");
    return path;
}

/// A round tool icon with a letter, so that the palette shows something recognisable.
QIcon letterIcon(const QColor &colour, const QString &letter)
{
    // A new QPixmap holds undefined contents, so it is cleared to transparent before painting.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // A 28-pixel disc inset 2 pixels from each edge, with the letter white, bold, 16 pixels high
    // and centred on the whole pixmap.
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// Typed pointers to the added tools; the harness owns the tools themselves.
struct HarnessTools
{
    TestTool *local;
    TestTool *exact;
    TestTool *blend;
    TestTool *erase;
    TestTool *move;
};

/// The masking brushes and a composition tool of the real window, as test tools.
HarnessTools addTestTools(WorkspaceHarness &harness, QStringList *log)
{
    // Each tool uses the same tab mask for itself and for its palette entry, and writes to the
    // shared log.
    const auto add = [&](const QString &name, const QString &shortcut, int tabs, QColor colour,
                         const QString &letter, QMenu *menu, const QString &label) {
        return harness.addTool(
            std::make_unique<TestTool>(name, shortcut, tabs, log, letterIcon(colour, letter), menu),
            tabs, label);
    };
    // Value-initialised, so all pointers start null.
    HarnessTools tools {};
    // Only the first tool carries the "Delete" caption; the ones after it pass an empty caption.
    tools.local = add("Delete Local Brush", "Shift+D", ImageView::Workspace, QColor(200, 40, 40),
                      "L", harness.brushMenu(), "Delete");
    tools.exact = add("Delete Exact Brush", "D", ImageView::Workspace, QColor(160, 30, 30), "D",
                      harness.brushMenu(), "");
    tools.blend = add("Blend Exact Brush", "B", ImageView::Workspace, QColor(40, 120, 200), "B",
                      harness.brushMenu(), "");
    tools.erase = add("Erase Exact Brush", "E", ImageView::Workspace, QColor(90, 90, 90), "E",
                      harness.brushMenu(), "");
    // The harness's own pan and zoom tools follow on the palette.
    tools.move = add("Move", "V", ImageView::Compose | ImageView::Effects, QColor(180, 120, 20),
                     "V", nullptr, "");
    return tools;
}

/// Drops `path` on the harness's canvas as the user would.
void dropFile(WorkspaceHarness &harness, const QString &path)
{
    // Drops go to the zoom canvas of the workspace page, where the view takes them.
    GmZoomWidget *canvas = harness.imageView()->workspacePage()->zoomCanvas();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The enter event comes before the drop, as in a real drag; sendEvent is synchronous, so the
    // stack-held mime data outlives both events.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
}

/// Waits until the document model announces an image.
bool waitForImage(QSignalSpy &imageChanged)
{
    // Needs both a recorded signal and a source image in the model, allowing up to 20 seconds.
    return QTest::qWaitFor(
        [&] { return !imageChanged.isEmpty() && GmModel::instance().sourceImage(); }, 20000);
}

TEST(WorkspaceHarnessTest, BuildsTheMainWindowArrangement)
{
    WorkspaceHarness harness;
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
    EXPECT_EQ(NoTool::instance(), harness.noTool());
    // Four tabs: the three buildViewTabs adds and one the view provides itself.
    EXPECT_EQ(harness.imageView()->viewTabBar()->count(), 4);
    EXPECT_EQ(harness.imageView()->pageIndexOfTab(1), harness.imageView()->pageIndexOfTab(3));
    EXPECT_EQ(harness.optionsBar()->objectName(), QString("ToolBar:Options"));
    EXPECT_EQ(harness.optionsBar()->widgetForAction(harness.optionsBar()->actions().first()),
              ToolOptions::instance());
    EXPECT_EQ(harness.toolBarArea(harness.palette()), Qt::LeftToolBarArea);
    EXPECT_FALSE(harness.palette()->isMovable());
    EXPECT_TRUE(harness.windowMenu()->actions().contains(harness.tipWindow()->toggleViewAction()));
    EXPECT_TRUE(harness.tipWindow()->wantedVisible);
    const QString welcome = harness.tipWindow()->findChild<QTextBrowser *>()->toPlainText();
    // The services' title and tag line must appear, with the dash entity rendered as an em dash.
    EXPECT_TRUE(welcome.startsWith("Welcome to Glim! It \u2014 product pictures in minutes."))
        << welcome.toStdString();
    EXPECT_EQ(harness.cutoutBackgroundBrush(), QBrush(Qt::white));
}

TEST(WorkspaceHarnessTest, TwoHarnessesInTurnEachOpenADroppedImage)
{
    QTemporaryDir folder;
    const QString picture = writeTestPicture(folder);
    // Two rounds check that a destroyed harness leaves no NoTool, tip window, current tool or
    // source image behind, and that a second harness then builds and loads like the first.
    for (int round = 0; round < 2; ++round) {
        QStringList log;
        auto harness = std::make_unique<WorkspaceHarness>();
        HarnessTools tools = addTestTools(*harness, &log);
        harness->resize(900, 650);
        harness->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(harness.get()));
        // With no image yet, the brush's action is disabled.
        EXPECT_FALSE(tools.local->toolAction()->isEnabled());
        // Each window gets an action group of its own: the last one died with its window.
        EXPECT_EQ(GmTool::actionGroup()->parent(), harness.get());

        QSignalSpy imageChanged(&GmModel::instance(), &GmModel::tellImageChanged);
        dropFile(*harness, picture);
        // The drop has reached loadFile synchronously, with the absolute path.
        ASSERT_EQ(harness->loadedFiles, QStringList({QFileInfo(picture).absoluteFilePath()}));
        ASSERT_TRUE(waitForImage(imageChanged)) << "round " << round;
        EXPECT_TRUE(tools.local->toolAction()->isEnabled());
        EXPECT_TRUE(tools.local->installSlot());
        EXPECT_EQ(GmTool::currentTool(), tools.local);
        // A fitted zoom must be positive and at most 4.
        const double zoom = harness->imageView()->workspacePage()->zoomCanvas()->currentZoom();
        EXPECT_GT(zoom, 0.0);
        EXPECT_LE(zoom, 4.0);

        // Destroying the harness must clear the global state the next round depends on.
        harness.reset();
        EXPECT_EQ(GmTool::currentTool(), nullptr);
        EXPECT_EQ(NoTool::instance(), nullptr);
        EXPECT_EQ(TipWindow::instance(), nullptr);
        EXPECT_EQ(GmModel::instance().sourceImage(), nullptr);
    }
}

TEST(WorkspaceHarnessTest, AFileNoReaderTakesLeavesNothingOpen)
{
    WorkspaceHarness harness;
    QTemporaryDir folder;
    const QString junk = folder.filePath("junk.png");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    // The file holds plain text under a PNG name, so no image reader accepts it.
    EXPECT_FALSE(harness.loadFile(junk));
    EXPECT_EQ(GmModel::instance().sourceImage(), nullptr);
    // Exactly one warning must reach the services stub.
    ASSERT_EQ(harness.services.warnings.size(), 1);
    EXPECT_TRUE(harness.services.warnings.first().contains("Sorry - could not open file"));
}

/// Under Xvfb (not offscreen) with GLIM_HARNESS_SCREENSHOT naming a PNG path: shows the harness
/// with the test tools and a photograph, and saves a picture of the screen there.
TEST(WorkspaceHarnessScreenshot, SavesAPictureOfTheHarness)
{
    const QString target = qEnvironmentVariable("GLIM_HARNESS_SCREENSHOT");
    // Skipped without a target path or on the offscreen platform.
    if (target.isEmpty() || QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "set GLIM_HARNESS_SCREENSHOT and run under xvfb-run";

    QStringList log;
    WorkspaceHarness harness;
    HarnessTools tools = addTestTools(harness, &log);
    harness.setGeometry(20, 40, 1000, 680);
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness));
    QSignalSpy imageChanged(&GmModel::instance(), &GmModel::tellImageChanged);
    dropFile(harness, coffee);
    ASSERT_TRUE(waitForImage(imageChanged));
    tools.local->installSlot();
    // Half a second lets the window repaint with the image and the installed tool before the grab.
    QTest::qWait(500);
    // Window id 0 grabs the whole screen, not only the harness window.
    QPixmap picture = harness.screen()->grabWindow(0);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(target, "PNG"));
}

} // namespace
