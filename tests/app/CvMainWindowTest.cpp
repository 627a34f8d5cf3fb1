/*
 * Drives the real main window built by MainWindowFixture, checking its menus, palettes, tool
 * shortcuts, enabling rules, undo and redo state, title, links, close handling and recent files
 * across launch modes and view tabs. Tests create the window with makeWindow, often open a picture
 * with openAndWait, and switch tabs with showTab. Actions and menus are looked up by their visible
 * text, ampersands included. Model signals are emitted directly to set states such as the statuses
 * present or the undo counts without real edits. HeldCommand keeps the command queue busy until a
 * shared flag is set, so tests can watch the window while a command runs.
 */
#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "app/GasPipe.h"
#include "compose/GlimObject.h"
#include "model/CvSourceImage.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdSelect.h"
#include "model/NymaskCommand.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"
#include "workspace/GmSubWindow.h"
#include "workspace/GmTool.h"
#include "workspace/NoTool.h"
#include "workspace/TipWindow.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <atomic>
#include <cstdio>
#include <ostream>

namespace {

using Texts = QStringList;

/// A command that runs until it is released, standing in for a long cut-out.
class HeldCommand : public NymaskCommand
{
public:
    // Only a reference to the caller's flag is kept, so the flag must outlive the command. The
    // command runs against the model singleton under a cut-out label.
    explicit HeldCommand(std::atomic<bool> &release)
        : NymaskCommand(&GmModel::instance(), QStringLiteral("Creating Cut-out...")),
          release_(release)
    {
    }
    void execute() override
    {
        // Polls every 5 ms, so the queue stays busy until the test sets the flag and then finishes
        // within one poll.
        while (!release_.load())
            QThread::msleep(5);
    }
    // The command reports that it leaves the document unchanged.
    bool changesDocument() const override { return false; }

private:
    std::atomic<bool> &release_;
};

class CvMainWindowTest : public MainWindowFixture
{
};

/// The window reads the control file again; one removed since start-up leaves the paths read
/// then and a whole window (an exception out of the constructor would strand its tools).
TEST_F(CvMainWindowTest, AControlFileGoneSinceStartUpLeavesTheWindowWhole)
{
    {
        QTemporaryDir run;
        ASSERT_TRUE(run.isValid());
        QFile control(run.filePath("job.xml"));
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write(
            R"(<job><in id="imageIn" src="in.png"/><out id="imageOut" src="out.png"/></job>)");
        control.close();
        // The control file is read while it exists; the temporary folder and its files are removed
        // when this block ends, before the window is made.
        ASSERT_TRUE(GasPipe::create(control.fileName())->read());
    }
    // The window reads the control file again, and that read now finds no file; the constructor
    // must absorb this rather than throw.
    EXPECT_NO_THROW(makeWindow(CvApp::ControlFileLaunch));
    ASSERT_TRUE(window);
    // The output path read before the folder was removed is still the one in use.
    EXPECT_TRUE(GasPipe::imageOutPath().endsWith("/out.png"));
    EXPECT_TRUE(action("&Save and Apply"));
}

struct ModeCase
{
    const char *name;
    int mode;
    Texts fileMenu;
    Texts finalPalette;
};

/// The case's name stands for it in test names and messages.
GLIM_CASE_NAME(ModeCase, name);

class LaunchModeMenus : public MainWindowFixture, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(LaunchModeMenus, FileMenuAndFinalPaletteFollowTheLaunchMode)
{
    // The mode decides both the File menu entries and the Final palette.
    makeWindow(GetParam().mode);
    EXPECT_EQ(entryTexts(menu("&File")), GetParam().fileMenu);
    // The Final palette is read on its own tab.
    showTab(ImageView::Final);
    EXPECT_EQ(paletteTexts(), GetParam().finalPalette);
    // One Ctrl+S only: Save, or Save and Apply.
    int ctrlS = 0;
    // Every action in the window is counted, whichever menu, palette or tool bar holds it.
    for (QAction *candidate : window->findChildren<QAction *>())
        ctrlS += candidate->shortcut() == QKeySequence("Ctrl+S") ? 1 : 0;
    EXPECT_EQ(ctrlS, 1);
}

// Only the interactive mode has Open, Close, Save and the recent files. Both other modes lead with
// Save and Apply and drop Save from the Final palette.
INSTANTIATE_TEST_SUITE_P(
    Modes, LaunchModeMenus,
    ::testing::Values(ModeCase {"Interactive",
                                CvApp::Interactive,
                                {"&Open...", "&Close", "&Save", "Save &As...", "&Revert Mask", "-",
                                 "Recent &Files", "-", "E&xit Glim! It"},
                                {"Improve Foreground Quality", "&Save"}},
                      ModeCase {"ControlFile",
                                CvApp::ControlFileLaunch,
                                {"&Save and Apply", "&Revert Mask", "-", "E&xit Glim! It"},
                                {"Improve Foreground Quality"}},
                      ModeCase {"Gp",
                                CvApp::GpLaunch,
                                {"&Save and Apply", "&Revert Mask", "-", "E&xit Glim! It"},
                                {"Improve Foreground Quality"}}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

TEST_F(CvMainWindowTest, MenuBarFollowsTheViewTab)
{
    makeWindow();
    const Texts masking {"&File", "&Brush", "&View", "&Window", "&Help"};
    const Texts composition {"&File", "&View", "&Window", "&Help"};
    EXPECT_EQ(menuBarTitles(), masking);
    QMenu *maskingView = menu("&View");
    // Each composition tab shows its own View menu, drops the Brush menu and disables the status
    // bar.
    for (ImageView::ViewTab tab : {ImageView::Compose, ImageView::Effects, ImageView::Final}) {
        showTab(tab);
        EXPECT_EQ(menuBarTitles(), composition) << tab;
        EXPECT_NE(menu("&View"), maskingView) << tab;
        EXPECT_FALSE(window->statusBar()->isEnabled());
    }
    // Returning to the masking tab restores the very same View menu object, not a rebuilt one.
    showTab(ImageView::Workspace);
    EXPECT_EQ(menuBarTitles(), masking);
    EXPECT_EQ(menu("&View"), maskingView);
    EXPECT_TRUE(window->statusBar()->isEnabled());
    // Only the first eight View entries are compared, from the leading separator through Fit on
    // Screen.
    EXPECT_EQ(entryTexts(maskingView).mid(0, 8),
              (Texts {"-", "Show Object &Edges", "-", "Zoom &In", "Zoom &Out", "Actual Pixels",
                      "&Fit on Screen", "-"}));
    EXPECT_EQ(
        entryTexts(menu("&Help")),
        (Texts {"Glim! It &Help", "&Tutorials", "Glim! It Home Page", "&Latest Glim! It News", "-",
                "&Check for Updates", "Buy More Backgrounds", "-", "&About Glim! It..."}));
}

/// The enabled tool action that a key reaches on the current tab.
QString toolForKey(const QKeySequence &key)
{
    // Collects the text of each action that answers the key, so that a key reaching two tools
    // shows both joined by a bar; an empty result means no tool answers it.
    QStringList names;
    for (QAction *candidate : GmTool::actionGroup()->actions()) {
        // Actions not added to any widget or menu have no associated objects and are skipped, as
        // are disabled ones.
        if (candidate->isEnabled() && candidate->shortcut() == key
            && !candidate->associatedObjects().isEmpty())
            names.append(candidate->text());
    }
    return names.join('|');
}

struct KeyCase
{
    const char *name;
    const char *key;
    ImageView::ViewTab tab;
    const char *tool;
};
GLIM_CASE_NAME(KeyCase, name);

class ToolKeys : public MainWindowFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ToolKeys, ReachTheToolOfTheCurrentTab)
{
    makeWindow();
    // The key table is checked with an image open.
    writePicture("a.png");
    ASSERT_TRUE(openAndWait(folders.path("a.png")));
    showTab(GetParam().tab);
    EXPECT_EQ(toolForKey(QKeySequence(GetParam().key)), QString(GetParam().tool));
}

// An empty tool means no enabled action answers the key on that tab. For example, S reaches Set
// Image Size on Compose and Apply Shadow on Effects, but nothing on the masking tab.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolKeys,
    ::testing::Values(
        KeyCase {"B in Workspace", "B", ImageView::Workspace, "Blend Exact Brush"},
        KeyCase {"B in Compose", "B", ImageView::Compose, "Choose Background"},
        KeyCase {"B in Effects", "B", ImageView::Effects, ""},
        KeyCase {"S in Workspace", "S", ImageView::Workspace, ""},
        KeyCase {"S in Compose", "S", ImageView::Compose, "Set Image Size"},
        KeyCase {"S in Effects", "S", ImageView::Effects, "Apply Shadow"},
        KeyCase {"S in Final", "S", ImageView::Final, ""},
        KeyCase {"I in Workspace", "I", ImageView::Workspace, ""},
        KeyCase {"I in Compose", "I", ImageView::Compose, ""},
        KeyCase {"I in Effects", "I", ImageView::Effects, "Highlight Brush"},
        KeyCase {"I in Final", "I", ImageView::Final, "Improve Foreground Quality"},
        KeyCase {"P in Workspace", "P", ImageView::Workspace, "Pan"},
        KeyCase {"P in Compose", "P", ImageView::Compose, "Pan"},
        KeyCase {"P in Effects", "P", ImageView::Effects, "Pan"},
        KeyCase {"P in Final", "P", ImageView::Final, ""},
        KeyCase {"Z in Workspace", "Z", ImageView::Workspace, "Zoom"},
        KeyCase {"Z in Effects", "Z", ImageView::Effects, "Zoom"},
        KeyCase {"Z in Final", "Z", ImageView::Final, ""},
        KeyCase {"H in Effects", "H", ImageView::Effects, "Sharpen Image"},
        KeyCase {"L in Effects", "L", ImageView::Effects, "Import Logo"},
        KeyCase {"Shift+D in Workspace", "Shift+D", ImageView::Workspace, "Delete Local Brush"},
        KeyCase {"F in Workspace", "F", ImageView::Workspace, "Edge Finding Options"},
        KeyCase {"O in Workspace", "O", ImageView::Workspace, "Edge Blending Options"},
        KeyCase {"T in Workspace", "T", ImageView::Workspace, ""}));

/// The tools of the palette per tab, in order.
TEST_F(CvMainWindowTest, PaletteShowsEachTabsTools)
{
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("a.png")));
    // With an image open, the masking palette lists the four brushes, then Undo and Redo, then the
    // option tools, and ends with Pan and Zoom.
    EXPECT_EQ(paletteTexts(),
              (Texts {"Delete Local Brush", "Delete Exact Brush", "Blend Exact Brush",
                      "Erase Exact Brush", "&Undo", "&Redo", "Edge Finding Options",
                      "Edge Blending Options", "Pan", "Zoom"}));
    showTab(ImageView::Compose);
    // Pan and Zoom end every palette except the Final one.
    EXPECT_EQ(paletteTexts(), (Texts {"Choose Background", "Set Image Size", "Pan", "Zoom"}));
    showTab(ImageView::Effects);
    EXPECT_EQ(
        paletteTexts(),
        (Texts {"Sharpen Image", "Apply Shadow", "Highlight Brush", "Import Logo", "Pan", "Zoom"}));
    showTab(ImageView::Final);
    EXPECT_EQ(paletteTexts(), (Texts {"Improve Foreground Quality", "&Save"}));
}

TEST_F(CvMainWindowTest, CtrlShiftZRedoesOnEveryTabAndCtrlYOnlyOnThePalette)
{
    makeWindow();
    window->activateWindow();
    // Key clicks need the window active, so the test waits until it is before sending them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    showTab(ImageView::Compose);
    // Ctrl+Y leaves the Compose tab showing, so it is not a window-wide redo key.
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->imageView()->currentViewTab(), ImageView::Compose);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Redo shows the masking tab before its command is queued.
    EXPECT_EQ(window->imageView()->currentViewTab(), ImageView::Workspace);
}

TEST_F(CvMainWindowTest, SpaceHoldsThePanToolAndHandsBack)
{
    makeWindow();
    writePicture("a.png");
    ASSERT_TRUE(openAndWait(folders.path("a.png")));
    // The tool current after opening is remembered, so that releasing the space bar can be checked
    // to restore it.
    GmTool *before = GmTool::currentTool();
    ASSERT_NE(before, nullptr);
    QTest::keyPress(window, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool()->toolName(), QString("Pan"));
    QTest::keyPress(window, Qt::Key_Space, Qt::NoModifier, -1); // no auto-repeat handling needed
    QTest::keyRelease(window, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool(), before);
    // With a modifier the space bar changes nothing.
    QTest::keyPress(window, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(GmTool::currentTool(), before);
    QTest::keyRelease(window, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(GmTool::currentTool(), before);
    // On a composition tab the composition's pan takes over.
    showTab(ImageView::Effects);
    // On a composition tab, the pan chosen must support that tab, the view stays on Effects, and
    // release returns to the tool that was current there.
    GmTool *effectsTool = GmTool::currentTool();
    QTest::keyPress(window, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool()->toolName(), QString("Pan"));
    EXPECT_TRUE(GmTool::currentTool()->supportedViewTabs() & ImageView::Effects);
    EXPECT_EQ(window->imageView()->currentViewTab(), ImageView::Effects);
    QTest::keyRelease(window, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool(), effectsTool);
}

TEST_F(CvMainWindowTest, TabHidesPanelsAndShiftTabOnlyThePanels)
{
    makeWindow();
    auto *options = window->findChild<QToolBar *>("ToolBar:Options");
    ASSERT_NE(options, nullptr);
    TipWindow *tip = TipWindow::instance();
    struct Step
    {
        bool shift;
        bool toolBarShown;
        bool panelsSuppressed;
    };
    // States: 0 all shown, 1 tool bar and panels hidden, 2 panels hidden.
    const Step steps[] = {{false, false, true}, // 0 -> 1
                          {false, true, false}, // 1 -> 0
                          {true, true, true}, // 0 -> 2
                          {false, false, true}, // 2 -> 1
                          {false, true, false}, // 1 -> 0
                          {true, true, true}, // 0 -> 2
                          {true, true, false}, // 2 -> 0
                          {false, false, true}, // 0 -> 1
                          {true, true, true}, // 1 -> 2
                          {true, true, false}}; // 2 -> 0
    int index = 0;
    // Each step presses Tab, or Shift+Tab when shift is set. The options tool bar and the tip
    // panel's suppressed flag are then compared with the next state in the table.
    for (const Step &step : steps) {
        window->tabPressed(step.shift);
        EXPECT_EQ(!options->isHidden(), step.toolBarShown) << "step " << index;
        EXPECT_EQ(tip->suppressed, step.panelsSuppressed) << "step " << index;
        ++index;
    }
}

struct EnablingCase
{
    const char *name;
    NyPixelStatus statuses;
    bool cleanAll, cleanKeep, cleanDelete, cleanBlend, cleanLast, autoFill, revert, saveApply;
};
GLIM_CASE_NAME(EnablingCase, name);

class EnablingTable : public MainWindowFixture, public ::testing::WithParamInterface<EnablingCase>
{
};

TEST_P(EnablingTable, FollowsTheStatusesPresent)
{
    makeWindow(CvApp::ControlFileLaunch);
    // The statuses are emitted as if the status array had found those marks, without any pixels
    // changing.
    const EnablingCase &c = GetParam();
    emit GmModel::instance().statusArray()->statusesPresentChanged(c.statuses);
    EXPECT_EQ(action("&Clean All")->isEnabled(), c.cleanAll);
    EXPECT_EQ(action("Clean All &Keep")->isEnabled(), c.cleanKeep);
    EXPECT_EQ(action("Clean All &Delete")->isEnabled(), c.cleanDelete);
    EXPECT_EQ(action("Clean All &Blend")->isEnabled(), c.cleanBlend);
    EXPECT_EQ(action("Clean &Last Selection")->isEnabled(), c.cleanLast);
    EXPECT_EQ(action("&Auto-Fill Image")->isEnabled(), c.autoFill);
    EXPECT_EQ(action("&Revert Mask")->isEnabled(), c.revert);
    EXPECT_EQ(action("&Save and Apply")->isEnabled(), c.saveApply);
    // On a composition tab Revert Mask is off; back on the masking tab it follows the marks.
    showTab(ImageView::Compose);
    EXPECT_FALSE(action("&Revert Mask")->isEnabled());
    showTab(ImageView::Workspace);
    EXPECT_EQ(action("&Revert Mask")->isEnabled(), c.revert);
}

// The values add up: 6 is keep plus delete, and 14 adds blend. In these cases Auto-Fill is on only
// with keep alone or delete alone, and Save and Apply is off with no marks or with blend alone.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EnablingTable,
    ::testing::Values(
        EnablingCase {"no marks", 0, false, false, false, false, false, false, false, false},
        EnablingCase {"keep", 2, true, true, false, false, true, true, true, true},
        EnablingCase {"delete", 4, true, false, true, false, true, true, true, true},
        EnablingCase {"blend", 8, true, false, false, true, true, false, true, false},
        EnablingCase {"keep and delete", 6, true, true, true, false, true, false, true, true},
        EnablingCase {"keep, delete and blend", 14, true, true, true, true, true, false, true,
                      true}));

TEST_F(CvMainWindowTest, UndoCountsKeepAllOnesAndRedoIgnoresTheQueue)
{
    makeWindow();
    QAction *undo = action("&Undo");
    QAction *redo = action("&Redo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // The first argument drives Undo and the second drives Redo; a count of 0 disables the action.
    emit GmModel::instance().nyUndoStackChanged(2, 0);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // An all-ones count leaves the earlier undo count in place.
    emit GmModel::instance().nyUndoStackChanged(0xFFFFFFFFu, 3);
    EXPECT_TRUE(undo->isEnabled()); // kept at 2
    EXPECT_TRUE(redo->isEnabled());

    std::atomic<bool> release {false};
    window->commandQueue()->submit(new HeldCommand(release), NymaskThread::NotCancellable);
    // The test waits until the queue reports busy, so the checks below run while the held command
    // is executing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->commandQueue()->isBusy(); }, 5000));
    // While the queue runs, Undo is disabled but Redo keeps its state.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    release = true;
    // Undo comes back once the queue is idle, since it still holds the count of 2.
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_TRUE(undo->isEnabled());
    // Undo drops to 0, and an all-ones redo count leaves Redo enabled from its earlier count of 3.
    emit GmModel::instance().nyUndoStackChanged(0, 0xFFFFFFFFu);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
}

TEST_F(CvMainWindowTest, TitleNamesTheFileAndItsSize)
{
    makeWindow();
    EXPECT_EQ(window->windowTitle(), QString("Glim! It"));
    ASSERT_TRUE(openAndWait(writePicture("shoe.png", QSize(160, 120))));
    // The title adds the file name and the image's width x height.
    EXPECT_EQ(window->windowTitle(), QString("Glim! It: shoe.png (160 x 120)"));
    window->fileHandlerObject()->fileCloseSlot();
    EXPECT_EQ(window->windowTitle(), QString("Glim! It"));
    // Closing the file also makes NoTool the current tool.
    EXPECT_EQ(GmTool::currentTool(), NoTool::instance());
}

TEST_F(CvMainWindowTest, LinksGoThroughTheBrowserHook)
{
    makeWindow();
    action("Glim! It &Help")->trigger();
    action("Glim! It Home Page")->trigger();
    action("Buy More Backgrounds")->trigger();
    action("&Check for Updates")->trigger();
    // Each trigger records one URL through the fixture's hook instead of opening a browser, in the
    // order triggered; the home page at index 1 is not compared.
    ASSERT_EQ(openedUrls.size(), 4);
    EXPECT_EQ(openedUrls.at(0).toString(), app->onlineHelpUrl());
    EXPECT_EQ(openedUrls.at(2).toString(), app->buyBackgroundsUrl());
    EXPECT_EQ(openedUrls.at(3).toString(), app->updatePageUrl());
}

/// Marks the whole image delete through the engine, so that the document holds unsaved work.
void markEverythingDelete()
{
    GmModel &model = GmModel::instance();
    // The select command, built with the keep and delete statuses, is only queued here, so callers
    // must wait for an idle queue before checking the document.
    model.submit(new NyCmdSelect(&model, NyStatusKeep, NyStatusDelete));
}

TEST_F(CvMainWindowTest, CloseAsksOnlyAboutUnsavedMarks)
{
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("a.png")));
    // No marks: nothing is asked and the result counts as untouched.
    EXPECT_TRUE(window->confirmDiscardChanges("Unsaved changes"));
    EXPECT_EQ(app->closeStatus(), CvApp::CloseUntouched);

    markEverythingDelete();
    ASSERT_TRUE(waitForIdleQueue());
    ASSERT_FALSE(GmModel::instance().isUntouched());
    {
        ModalDialogs dialogs;
        // The helper answers the next message box with Cancel, so the close is refused and the
        // status becomes CloseKeep.
        dialogs.press(QMessageBox::Cancel);
        EXPECT_FALSE(window->close());
        EXPECT_EQ(dialogs.boxTexts(),
                  QStringList("You have made unsaved changes that will be lost.\nDo "
                              "you wish to discard these changes?"));
    }
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);
    {
        ModalDialogs dialogs;
        // Discard lets the close go ahead, and the status records that the work was discarded.
        dialogs.press(QMessageBox::Discard);
        window->close();
        EXPECT_TRUE(dialogs.allAnswered());
    }
    EXPECT_EQ(app->closeStatus(), CvApp::CloseDiscarded);
    // The window is deleted later, so the test waits for the guarded pointer to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000));
}

TEST_F(CvMainWindowTest, CloseDuringACutOutWaitsForTheQueueAndIgnoresASecondClose)
{
    makeWindow();
    std::atomic<bool> release {false};
    QPointer<NymaskThread> queue = window->commandQueue();
    queue->submit(new HeldCommand(release), NymaskThread::NotCancellable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->isBusy(); }, 5000));

    // While the queue is busy, close returns false, disables the window and shows the exiting
    // message; the window goes away only when the command ends.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Exiting Glim! It"));
    // A second close while the cut-out runs is refused: the window and its queue stay.
    EXPECT_FALSE(window->close());
    // Pending deferred deletions are flushed, so a deletion scheduled by the second close would
    // already have taken place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    ASSERT_FALSE(queue.isNull());
    EXPECT_TRUE(queue->isBusy());

    release = true;
    // Releasing the command lets the postponed close finish, which deletes both the window and its
    // queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull() && queue.isNull(); }, 30000));
    // No override cursor is left behind once the postponed close completes.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CvMainWindowTest, RecentFilesMenuFollowsTheFileHandler)
{
    // An empty stored list makes the menu start empty and disabled.
    QSettings().setValue("FileHandling/RecentFiles", QStringList());
    makeWindow();
    QMenu *recent = action("Recent &Files")->menu();
    EXPECT_FALSE(recent->isEnabled());
    FileHandler *files = window->fileHandlerObject();
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(writePicture(QString("p%1.png").arg(i)));
    QSignalSpy changed(files, &FileHandler::recentFilesChanged);
    for (const QString &path : paths)
        files->addRecentFile(path);
    // Each new path emits the change signal once.
    EXPECT_EQ(changed.size(), 6);
    // Another spelling of the first entry changes nothing.
    files->addRecentFile(folders.path("./sub/../p5.png"));
    EXPECT_EQ(changed.size(), 6);
    EXPECT_TRUE(recent->isEnabled());
    // Six files were added but only five remain, newest first, so p0 has dropped off the end.
    const QStringList expected {paths[5], paths[4], paths[3], paths[2], paths[1]};
    EXPECT_EQ(entryTexts(recent), expected);
    // The list is written back to the same settings key.
    EXPECT_EQ(QSettings().value("FileHandling/RecentFiles").toStringList(), expected);

    // Choosing an entry opens it from the event loop.
    recent->actions().at(2)->trigger();
    // Triggering only schedules the open, so no image is loaded yet.
    EXPECT_EQ(GmModel::instance().sourceImage(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return GmModel::instance().sourceImage() != nullptr; }, 5000));
    EXPECT_TRUE(GmModel::instance().sourceImage()->fileName().endsWith("p3.png"));
    ASSERT_TRUE(waitForIdleQueue());
    // Opening from the menu moves p3 to the front of the list.
    EXPECT_EQ(entryTexts(recent).first(), paths[3]);
}

} // namespace

namespace {

/// The whole road of a photograph: opened through the file handler, analysed, cut out, composed
/// and encoded into the first final JPEG. GLIM_FIRST_JPEG_PHOTO names another photo to time.
TEST_F(CvMainWindowTest, AnOpenedPhotoReachesTheFinalJpeg)
{
    makeWindow();
    const QByteArray chosen = qgetenv("GLIM_FIRST_JPEG_PHOTO");
    // When the variable is empty or unset, the 600x400 picture from the test data folder is used.
    const QString photo = chosen.isEmpty() ? QStringLiteral(GLIM_TESTDATA_DIR "/coffee-600x400.png")
                                           : QString::fromLocal8Bit(chosen);
    // The spy counts the final-image signals of the composition singleton.
    QSignalSpy finalImages(GlimObject::instance(), &GlimObject::updateImage);
    QElapsedTimer clock;
    clock.start();
    window->fileHandlerObject()->loadImage(photo);
    // The wait allows up to two minutes for an updateImage signal and a non-null final pixmap.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !finalImages.isEmpty() && !GlimObject::instance()->finalPixmap().isNull(); },
        120000));
    const qint64 elapsed = clock.elapsed();
    std::printf("first final JPEG of %s after %lld ms\n", qPrintable(QFileInfo(photo).fileName()),
                static_cast<long long>(elapsed));
    // The elapsed milliseconds are also recorded as a test property, which gtest adds to its XML
    // report.
    RecordProperty("first_final_jpeg_ms", static_cast<int>(elapsed));
    EXPECT_FALSE(GlimObject::instance()->finalPixmap().isNull());
}

} // namespace
