/*
 * Tests GmSubWindow's visibility rule: a window is shown only when it is wanted, not suppressed,
 * and the current view tab is one it supports. Its toggle action's checked state mirrors that
 * visibility, and the action is enabled only on a supported tab. Closing through the frame clears
 * the wish for good, while toggling on lifts suppression. Other tests cover which keys are kept
 * and which go to the owner, the saveState layout of a wanted byte followed by the geometry,
 * naming and tooltips, and how a second content widget replaces the first.
 */
#include "workspace/GmSubWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A panel that works on the Delete Background tab only, like the cut-out viewer.
class WorkspaceOnlyWindow : public GmSubWindow
{
public:
    using GmSubWindow::GmSubWindow;
    // Restricting the supported tabs to Workspace lets the tests see both allowed and disallowed
    // tabs.
    ImageView::ViewTabs supportedViewTabs() const override { return ImageView::Workspace; }
};

/// Records the keys that reach it.
class KeyRecorder : public QWidget
{
public:
    // Keys the panel passes on arrive here in order, so a test can tell which keys the panel kept.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys.append(e->key()); }
};

// owner is the parent that receives forwarded keys, and menu collects each window's toggle action.
class GmSubWindowTest : public ::testing::Test
{
protected:
    KeyRecorder owner;
    QMenu menu;
};

TEST_F(GmSubWindowTest, ShownExactlyWhenWantedNotSuppressedAndAllowed)
{
    // The five rows cover each condition failing alone, both want and tab failing together, and
    // all conditions met.
    struct Case
    {
        bool wanted;
        bool suppressed;
        ImageView::ViewTab tab;
        bool shown;
    };
    const Case cases[] = {
        {true, false, ImageView::Workspace, true}, {false, false, ImageView::Workspace, false},
        {true, true, ImageView::Workspace, false}, {true, false, ImageView::Compose, false},
        {false, true, ImageView::Compose, false},
    };
    for (const Case &c : cases) {
        // A fresh window per case keeps one row's state from leaking into the next.
        WorkspaceOnlyWindow window(&owner, "Viewer", "F6", &menu);
        window.wantedVisible = c.wanted;
        window.suppressed = c.suppressed;
        window.viewTabChangedSlot(c.tab);
        EXPECT_EQ(window.isVisible(), c.shown) << c.wanted << c.suppressed << c.tab;
        EXPECT_EQ(window.toggleViewAction()->isChecked(), c.shown);
        // Whether the action is enabled depends only on the tab, not on the wish or the
        // suppression.
        EXPECT_EQ(window.toggleViewAction()->isEnabled(), c.tab == ImageView::Workspace);
    }
}

// Leaving for an unsupported tab hides the window but keeps wantedVisible, so returning to
// Workspace shows it again with no further call.
TEST_F(GmSubWindowTest, AllowedTabBringsAWantedWindowBackByItself)
{
    WorkspaceOnlyWindow window(&owner, "Viewer", "F6", &menu);
    window.wantedVisible = true;
    window.updateVisibility();
    ASSERT_TRUE(window.isVisible());
    window.viewTabChangedSlot(ImageView::Final);
    EXPECT_FALSE(window.isVisible());
    window.viewTabChangedSlot(ImageView::Workspace);
    EXPECT_TRUE(window.isVisible());
}

// close() clears wantedVisible, unchecks the action and emits visibilityChanged at least once. A
// later switch through Compose back to Workspace therefore stays hidden.
TEST_F(GmSubWindowTest, ClosingThroughTheFrameClearsTheWishForGood)
{
    GmSubWindow window(&owner, "Tip", "Ctrl+T", &menu);
    window.toggleViewSlot(true);
    ASSERT_TRUE(window.isVisible());
    QSignalSpy visibility(&window, &GmSubWindow::visibilityChanged);
    window.close();
    EXPECT_FALSE(window.wantedVisible);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.toggleViewAction()->isChecked());
    EXPECT_GE(visibility.count(), 1);
    window.viewTabChangedSlot(ImageView::Compose);
    window.viewTabChangedSlot(ImageView::Workspace);
    EXPECT_FALSE(window.isVisible());
}

// Toggling off keeps suppressed set, while toggling on clears it and shows the window. The
// action's trigger then flips it from checked to unchecked, clearing the wish and hiding the
// window.
TEST_F(GmSubWindowTest, ToggleLiftsSuppressionOnlyWhenShowing)
{
    GmSubWindow window(&owner, "Tip", "Ctrl+T", &menu);
    window.suppressed = true;
    window.toggleViewSlot(false);
    EXPECT_TRUE(window.suppressed);
    window.toggleViewSlot(true);
    EXPECT_FALSE(window.suppressed);
    EXPECT_TRUE(window.isVisible());

    // The menu entry drives the same slot.
    window.toggleViewAction()->trigger();
    EXPECT_FALSE(window.wantedVisible);
    EXPECT_FALSE(window.isVisible());
}

// Escape emits escapeKeyPressed once and Backspace is swallowed, so neither reaches the owner. Key
// A is forwarded, and it is the owner's only recorded key.
TEST_F(GmSubWindowTest, EscapeAndBackspaceStayInThePanelOtherKeysReachTheOwner)
{
    GmSubWindow window(&owner, "Tip", "Ctrl+T", &menu);
    window.toggleViewSlot(true);
    QSignalSpy escape(&window, &GmSubWindow::escapeKeyPressed);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(escape.count(), 1);
    EXPECT_TRUE(owner.keys.isEmpty());
    QTest::keyClick(&window, Qt::Key_A);
    ASSERT_EQ(owner.keys.size(), 1);
    EXPECT_EQ(owner.keys.first(), int(Qt::Key_A));
}

// Byte 0 is the wish flag, 0 or 1, and the remaining bytes equal saveGeometry. That layout holds
// for a window never shown and for one shown and moved to (40, 30).
TEST_F(GmSubWindowTest, SaveStateStartsWithTheWantedByteThenTheGeometry)
{
    GmSubWindow window(&owner, "Tip", "Ctrl+T", &menu);
    QByteArray never = window.saveState();
    ASSERT_GT(never.size(), 1);
    EXPECT_EQ(never.at(0), char(0));
    EXPECT_EQ(never.mid(1), window.saveGeometry());

    window.wantedVisible = true;
    window.updateVisibility();
    window.move(40, 30);
    const QByteArray wanted = window.saveState();
    EXPECT_EQ(wanted.at(0), char(1));
    EXPECT_EQ(wanted.mid(1), window.saveGeometry());
}

// The object name is "DockWidget:" plus the title. The tooltip is "Title (shortcut)" even with an
// empty shortcut, which gives "Navigator ()". The action gets the shortcut only when a menu is
// passed, and the action text follows later title changes.
TEST_F(GmSubWindowTest, NamesTipsAndShortcut)
{
    GmSubWindow tip(&owner, "Tip", "Ctrl+T", &menu);
    EXPECT_EQ(tip.objectName(), QString("DockWidget:Tip"));
    EXPECT_EQ(tip.toolTip(), QString("Tip (Ctrl+T)"));
    EXPECT_EQ(tip.toggleViewAction()->toolTip(), QString("Tip (Ctrl+T)"));
    EXPECT_EQ(tip.toggleViewAction()->text(), QString("Tip"));
    EXPECT_EQ(tip.toggleViewAction()->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_TRUE(menu.actions().contains(tip.toggleViewAction()));

    GmSubWindow navigator(&owner, "Navigator", QString(), nullptr);
    EXPECT_EQ(navigator.toolTip(), QString("Navigator ()"));
    EXPECT_TRUE(navigator.toggleViewAction()->shortcut().isEmpty());

    GmSubWindow noMenu(&owner, "Viewer", "F6", nullptr);
    EXPECT_TRUE(noMenu.toggleViewAction()->shortcut().isEmpty());
    EXPECT_EQ(noMenu.toolTip(), QString("Viewer (F6)"));

    tip.setWindowTitle("Hint");
    EXPECT_EQ(tip.toggleViewAction()->text(), QString("Hint"));
}

// The second setWidget takes the first content's place in the layout, while the first stays a
// child of the window. The window layout has margins of 2, and the content's own layout is set to
// margins 0 and spacing 5. Deleting the content makes widget() return nullptr.
TEST_F(GmSubWindowTest, SecondContentReplacesTheFirstWhichStaysAChild)
{
    GmSubWindow window(&owner, "Tip", "Ctrl+T", &menu);
    auto *first = new QLabel("first");
    auto *second = new QWidget;
    auto *secondLayout = new QVBoxLayout(second);
    window.setWidget(first);
    window.setWidget(second);
    EXPECT_EQ(window.widget(), second);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(window.layout()->indexOf(first), -1);
    EXPECT_EQ(window.layout()->indexOf(second), 0);
    EXPECT_EQ(window.layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(secondLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(secondLayout->spacing(), 5);
    delete second;
    EXPECT_EQ(window.widget(), nullptr);
}

} // namespace
