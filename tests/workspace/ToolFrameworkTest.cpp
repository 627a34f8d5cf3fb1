/*
 * Exercises the shared tool machinery: tool tips and shortcuts, the exclusive action group,
 * enabling by image and view tab, switching the current tool, keyboard handling, the left-button
 * state tracker and the options panel. Three TestTool instances write install, uninstall and key
 * events to a shared log, which the tests compare against expected sequences. The current tool is
 * global, read through GmTool::currentTool(), and the NoTool is always the fallback. Most tests
 * open a ModelImage because without one only the NoTool is enabled.
 */
#include "workspace/GmAction.h"
#include "workspace/GmTool.h"
#include "workspace/NoTool.h"
#include "workspace/TipWindow.h"
#include "workspace/ToolOptions.h"

#include "workspace/ModelImage.h"
#include "workspace/TestTool.h"
#include "workspace/WorkspaceHarness.h"

#include <QActionGroup>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

class ToolFrameworkTest : public ::testing::Test
{
protected:
    ToolFrameworkTest()
    {
        // Only this tool carries a palette caption, "Delete"; its shortcut Shift+D ends up in its
        // tool tip.
        local = harness.addTool(
            std::make_unique<TestTool>("Delete Local Brush", "Shift+D", ImageView::Workspace, &log),
            ImageView::Workspace, "Delete");
        exact = harness.addTool(
            std::make_unique<TestTool>("Delete Exact Brush", "D", ImageView::Workspace, &log),
            ImageView::Workspace);
        composer = harness.addTool(std::make_unique<TestTool>("Compose Tool", "",
                                                              ImageView::Compose, &log, QIcon(),
                                                              nullptr, ImageView::Compose),
                                   ImageView::Compose);
        // Construction may write to the log, so it is cleared to let each test see only its own
        // events.
        log.clear();
    }

    // Declared before the harness, the log is destroyed after it, so tools that log during the
    // harness's teardown still write to a live list.
    QStringList log;
    WorkspaceHarness harness;
    TestTool *local;
    TestTool *exact;
    TestTool *composer;
};

TEST_F(ToolFrameworkTest, ShortcutEndsTheToolTipOnlyWhenThereIsOne)
{
    // The tool tip is the tool name followed by the shortcut in parentheses; with no shortcut, as
    // for the composer, it is the bare name.
    EXPECT_EQ(local->toolAction()->toolTip(), QString("Delete Local Brush (Shift+D)"));
    EXPECT_EQ(local->toolAction()->shortcut(), QKeySequence("Shift+D"));
    EXPECT_EQ(composer->toolAction()->toolTip(), QString("Compose Tool"));
    EXPECT_TRUE(composer->toolAction()->shortcut().isEmpty());

    QObject owner;
    GmAction save(QIcon(), "&Save", &owner, "Save the final image", QKeySequence("Ctrl+S"));
    EXPECT_EQ(save.toolTip(), QString("Save the final image (Ctrl+S)"));
    // The mnemonic ampersand of "&Undo" is dropped from the tool tip.
    GmAction plain("&Undo", &owner, QKeySequence("Ctrl+Z"));
    EXPECT_EQ(plain.toolTip(), QString("Undo (Ctrl+Z)"));
}

TEST_F(ToolFrameworkTest, ActionsAreCheckableMembersOfOneExclusiveGroup)
{
    QActionGroup *group = GmTool::actionGroup();
    // The single exclusive group is parented to the harness, and the NoTool's action is a member,
    // so checking any tool unchecks the others.
    EXPECT_EQ(group->parent(), &harness);
    EXPECT_TRUE(group->isExclusive());
    EXPECT_TRUE(group->actions().contains(local->toolAction()));
    EXPECT_TRUE(group->actions().contains(harness.noTool()->toolAction()));
    EXPECT_TRUE(local->toolAction()->isCheckable());
    // The What's This text puts the tool name in bold in a paragraph of its own, followed by the
    // tool's description in a second paragraph.
    EXPECT_EQ(local->toolAction()->whatsThis(),
              QString("<p><b>Delete Local Brush</b></p><p>Test tool.</p>"));
}

TEST_F(ToolFrameworkTest, NothingButTheNoToolIsEnabledBeforeAnImage)
{
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
    for (GmTool *tool : {static_cast<GmTool *>(local), static_cast<GmTool *>(exact),
                         static_cast<GmTool *>(composer)}) {
        EXPECT_FALSE(tool->toolAction()->isEnabled()) << tool->toolName().toStdString();
        // installSlot returns false for a disabled tool and leaves the current tool as it is.
        EXPECT_FALSE(tool->installSlot());
    }
    EXPECT_TRUE(harness.noTool()->toolAction()->isEnabled());
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
    // An empty log shows that no install or uninstall ran for any refused tool.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ToolFrameworkTest, EnabledByImageAndViewTabAndADisabledCurrentToolStaysCurrent)
{
    {
        // The image lives only in this block; its end is what disables the current tool below.
        ModelImage image;
        EXPECT_TRUE(local->toolAction()->isEnabled());
        EXPECT_FALSE(composer->toolAction()->isEnabled());
        ASSERT_TRUE(local->installSlot());
        EXPECT_EQ(GmTool::currentTool(), local);

        // The Compose tab disables the Workspace brush and enables the Compose tool.
        harness.imageView()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
        EXPECT_FALSE(local->toolAction()->isEnabled());
        EXPECT_TRUE(composer->toolAction()->isEnabled());

        // The palette picks a tool of the tab shown; choose the brush again.
        harness.imageView()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
        // On returning, the palette may pick another Workspace tool, so the brush is chosen again
        // before the image closes.
        ASSERT_TRUE(local->installSlot());
    }
    // Closing the image disables the current tool, which stays current all the same.
    EXPECT_FALSE(local->toolAction()->isEnabled());
    EXPECT_EQ(GmTool::currentTool(), local);
    EXPECT_TRUE(local->toolAction()->isChecked());
}

/// A tool asked for where it cannot work is refused: the current tool stays while it is enabled
/// and gives way to the NoTool when it is not.
TEST_F(ToolFrameworkTest, ARefusedToolKeepsTheCurrentToolOnlyWhileItIsEnabled)
{
    // Each case names whether the current tool is still enabled when a disabled tool is asked for,
    // and which tool must be current afterwards.
    const struct
    {
        const char *current;
        bool imageStaysOpen;
        GmTool *currentAfter;
    } cases[] = {
        {"enabled", true, local},
        {"disabled", false, harness.noTool()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        auto image = std::make_unique<ModelImage>();
        ASSERT_TRUE(local->installSlot());
        if (!c.imageStaysOpen)
            image.reset(); // disables the current tool, which stays current
        ASSERT_EQ(GmTool::currentTool(), local);
        ASSERT_EQ(local->isEnabled(), c.imageStaysOpen);
        // The composer is disabled on the Workspace tab, so this request is always refused.
        EXPECT_FALSE(composer->installSlot());
        // The refusal keeps an enabled current tool but replaces a disabled one with the NoTool.
        EXPECT_EQ(GmTool::currentTool(), c.currentAfter);
    }
}

TEST_F(ToolFrameworkTest, SelectingUninstallsTheOldToolThenInstallsTheNewOne)
{
    ModelImage image;
    // toolChanged fires once per actual switch, so two installs give a count of 2.
    QSignalSpy changed(&GmModel::instance(), &GmModel::toolChanged);
    local->installSlot();
    exact->installSlot();
    EXPECT_EQ(log,
              QStringList({"install Delete Local Brush", "uninstall Delete Local Brush",
                           "install Delete Exact Brush"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(exact->toolAction()->isChecked());
    EXPECT_FALSE(local->toolAction()->isChecked());

    // Asking again for the current tool changes nothing; triggering its action reinstalls it.
    log.clear();
    // Asking again for the current tool reports success without logging any uninstall or install.
    EXPECT_TRUE(exact->installSlot());
    EXPECT_TRUE(log.isEmpty());
    // Triggering the action always runs a full uninstall and install, adding one more toolChanged.
    exact->toolAction()->trigger();
    EXPECT_EQ(log, QStringList({"uninstall Delete Exact Brush", "install Delete Exact Brush"}));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ToolFrameworkTest, SelectingAToolShowsATabItSupports)
{
    ModelImage image;
    harness.imageView()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    composer->installSlot();
    ASSERT_EQ(GmTool::currentTool(), composer);
    // The NoTool works everywhere: no switch.
    harness.noTool()->installSlot();
    EXPECT_EQ(harness.imageView()->currentViewTab(), ImageView::Compose);
    // A Workspace tool chosen from its menu entry brings the Workspace tab back.
    local->toolAction()->setEnabled(true);
    local->toolAction()->trigger();
    EXPECT_EQ(harness.imageView()->currentViewTab(), ImageView::Workspace);
}

TEST_F(ToolFrameworkTest, EscapeAndCtrlPeriodMakeTheNoToolCurrent)
{
    ModelImage image;
    // Both Escape and Ctrl+Period must drop the current tool in favour of the NoTool and leave its
    // button state Released.
    const QList<QPair<int, Qt::KeyboardModifiers>> keys
        = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Period, Qt::ControlModifier}};
    for (const auto &key : keys) {
        local->installSlot();
        ASSERT_EQ(GmTool::currentTool(), local);
        QTest::keyClick(&harness, Qt::Key(key.first), key.second);
        EXPECT_EQ(GmTool::currentTool(), harness.noTool()) << key.first;
        EXPECT_EQ(local->currentButtonState(), GmTool::Released);
    }
    // Other keys go to the current tool.
    local->installSlot();
    log.clear();
    QTest::keyClick(&harness, Qt::Key_A);
    // keyClick sends a press and a release, and the current tool logs each one, hence two entries.
    EXPECT_EQ(log, QStringList({"key Delete Local Brush", "key Delete Local Brush"}));
}

TEST_F(ToolFrameworkTest, SpaceHoldsThePanToolWithoutChangingTheTab)
{
    ModelImage image;
    // The pan tool supports both tabs but is placed only on the Workspace palette.
    auto *pan = harness.addTool(
        std::make_unique<TestTool>("Pan", "H", ImageView::Workspace | ImageView::Compose, &log),
        ImageView::Workspace);
    harness.setPanTool(pan);
    local->installSlot();
    // A press with no release holds the pan tool; the release puts the previous tool back.
    QTest::keyPress(&harness, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool(), pan);
    EXPECT_TRUE(harness.holdsSpaceTool());
    QTest::keyRelease(&harness, Qt::Key_Space);
    EXPECT_EQ(GmTool::currentTool(), local);
    EXPECT_FALSE(harness.holdsSpaceTool());
}

TEST_F(ToolFrameworkTest, ButtonStatesFollowTheLeftButtonOnly)
{
    // One mouse event with the button state and previous state the tracker must report after it.
    struct Step
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        int state;
        int previous;
    };
    // Only the left button counts: a move before any press and a right press change nothing, a
    // left press gives 1, a move while held gives 2, a release gives 0 and a double click counts
    // as a press. The final idle move leaves both values as they were.
    const Step pressMoveRelease[] = {
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 0, 0}, // no press before: nothing
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 0, 0},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 1, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 2, 1},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 2, 2},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 0, 2},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 1, 0},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 0, 1},
        {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 0, 1},
    };
    int row = 0;
    for (const Step &step : pressMoveRelease) {
        QMouseEvent event(step.type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), step.button,
                          step.held, Qt::NoModifier);
        local->updateButtonState(&event);
        EXPECT_EQ(local->currentButtonState(), step.state) << "row " << row;
        EXPECT_EQ(local->lastButtonState(), step.previous) << "row " << row;
        ++row;
    }
    // Resetting zeroes both the current and the previous state.
    local->resetDragState();
    EXPECT_EQ(local->currentButtonState(), 0);
    EXPECT_EQ(local->lastButtonState(), 0);
}

TEST_F(ToolFrameworkTest, OptionsPanelShowsIconCaptionPageAndTip)
{
    ModelImage image;
    // A 48 by 48 icon is drawn into the panel at 32 by 32.
    QPixmap square(48, 48);
    square.fill(Qt::red);
    auto *painter = harness.addTool(
        std::make_unique<TestTool>("Painter", "P", ImageView::Workspace, &log, QIcon(square)),
        ImageView::Workspace);
    // The page is a bare QLabel with no parent, given to the tool as its options page.
    auto *page = new QLabel("brush options");
    painter->setOptionsPage(page);
    painter->installSlot();

    ToolOptions *panel = ToolOptions::instance();
    EXPECT_EQ(panel->objectName(), QString("Tool"));
    EXPECT_EQ(panel->windowTitle(), QString("Painter"));
    EXPECT_EQ(panel->currentPage(), page);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    // Of the panel's direct QLabel children, the first holds the icon and the second the caption.
    ASSERT_GE(labels.size(), 2);
    EXPECT_FALSE(labels.at(0)->pixmap().isNull());
    EXPECT_EQ(labels.at(0)->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(labels.at(1)->text(), QString("Painter"));
    EXPECT_FALSE(labels.at(1)->isHidden());
    QTextBrowser *tipText = harness.tipWindow()->findChild<QTextBrowser *>();
    // The tip window shows the tool name with its shortcut, then the description on its own line.
    EXPECT_EQ(tipText->toPlainText(), QString("Painter (P)\nTest tool."));

    // A tool without an icon hides the caption and keeps the previous page.
    local->installSlot();
    EXPECT_TRUE(labels.at(0)->pixmap().isNull());
    EXPECT_TRUE(labels.at(1)->isHidden());
    EXPECT_EQ(panel->currentPage(), page);

    // The NoTool's empty label page replaces it.
    harness.noTool()->installSlot();
    // The NoTool's own options page is shown in place of the painter's.
    EXPECT_EQ(panel->currentPage(), harness.noTool()->optionsPage());
}

TEST_F(ToolFrameworkTest, EmptyOptionsPageIsSharedAndHoldsOnlyAStretch)
{
    // Every call returns the same widget: a layout with a single stretch.
    QWidget *first = GmTool::emptyOptionsWidget();
    EXPECT_EQ(GmTool::emptyOptionsWidget(), first);
    ASSERT_NE(first->layout(), nullptr);
    EXPECT_EQ(first->layout()->count(), 1);
    EXPECT_NE(first->layout()->itemAt(0)->spacerItem(), nullptr);
    // The test owns the shared widget and deletes it at the end.
    delete first;
}

TEST_F(ToolFrameworkTest, DeletedToolsLeaveNoCurrentToolBehind)
{
    ModelImage image;
    local->installSlot();
    // Deleting the tools clears both the current tool and the NoTool instance.
    harness.deleteTools();
    EXPECT_EQ(GmTool::currentTool(), nullptr);
    EXPECT_EQ(NoTool::instance(), nullptr);
    // A new tool made afterwards becomes current without touching the deleted one.
    TestTool fresh("Fresh", "F", ImageView::Workspace, &log);
    log.clear();
    // With no current tool left, the new tool installs directly: the log shows no uninstall of a
    // deleted tool.
    EXPECT_TRUE(fresh.installSlot());
    EXPECT_EQ(log, QStringList({"install Fresh"}));
}

} // namespace
