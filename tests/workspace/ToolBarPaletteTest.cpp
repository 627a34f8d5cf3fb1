/*
 * Checks what the tool palette shows on each view tab and which tool it picks when a tab comes
 * back. The fixture empties the harness's palette, then adds its own entries with caption labels.
 * Every test then switches tabs through the image view and reads the palette back, either as text
 * through barContent or through GmTool::currentTool(). The tests on tab memory open a ModelImage
 * first, because only with an image open can a tool be enabled and chosen.
 */
#include "workspace/ToolBarPalette.h"

#include "workspace/ComplexExactTool.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/GmTool.h"
#include "workspace/NoTool.h"

#include "workspace/ModelImage.h"
#include "workspace/TestTool.h"
#include "workspace/WorkspaceHarness.h"

#include <QAction>
#include <QLabel>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

/// What the palette shows, in order: "|" for a separator, "[caption]" for a caption label,
/// the action's text otherwise.
QStringList barContent(const ToolBarPalette *bar)
{
    // Entries are read in the palette's own action order, so any change in insertion order shows
    // up as a changed list.
    QStringList content;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            content.append("|");
        } else if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
            // A widget action whose default widget is not a QLabel shows as "[?]", so an
            // unexpected widget still fails the comparison instead of crashing.
            auto *label = qobject_cast<QLabel *>(widgetAction->defaultWidget());
            content.append("[" + (label ? label->text() : QString("?")) + "]");
        } else {
            content.append(action->text());
        }
    }
    return content;
}

class ToolBarPaletteTest : public ::testing::Test
{
protected:
    ToolBarPaletteTest()
    {
        // The palette starts empty: the harness's own tools leave it for good.
        for (QAction *action : harness.palette()->actions())
            harness.palette()->removeAction(action);
        // A non-empty label opens a captioned group; "Delete Local" is the first entry under the
        // "Delete" caption.
        local = add("Delete Local", ImageView::Workspace, "Delete");
        // An empty label adds no caption, so "Delete Exact" stays in the group opened by the
        // previous entry.
        exact = add("Delete Exact", ImageView::Workspace, "");
        // The undo action is a plain QAction rather than a tool; it is parented to the harness and
        // handed to the palette directly with only its tab mask.
        undo = new QAction("&Undo", &harness);
        // Added between the two groups, it follows "Delete Exact" under the "Delete" caption in
        // the Workspace list.
        harness.palette()->addTool(undo, ImageView::Workspace);
        pan = add("Pan", ImageView::Workspace, "Navigation");
        // One entry on two tabs: "Move" is the only entry on Compose and comes first on Effects.
        mover = add("Move", ImageView::Compose | ImageView::Effects, "Compose");
        shadow = add("Shadow", ImageView::Effects, "");
    }

    TestTool *add(const QString &name, int tabs, const QString &label)
    {
        // The tab mask goes both to the tool and to the palette; the null argument leaves the tool
        // without an event log.
        return harness.addTool(std::make_unique<TestTool>(name, "", tabs, nullptr), tabs, label);
    }

    ImageView *view() const { return harness.imageView(); }

    WorkspaceHarness harness;
    GmTool *local;
    GmTool *exact;
    QAction *undo;
    TestTool *pan;
    TestTool *mover;
    TestTool *shadow;
};

// Compose and Effects show only bare entries, and returning to Workspace rebuilds the same
// captions and separators as before.
TEST_F(ToolBarPaletteTest, CaptionsAndSeparatorsOnTheWorkspaceTabOnly)
{
    EXPECT_EQ(barContent(harness.palette()),
              QStringList({"[Delete]", "Delete Local", "Delete Exact", "&Undo", "|", "[Edges]",
                           "Edge Finding Options", "Edge Blending Options", "|", "[Navigation]",
                           "Pan"}));
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(barContent(harness.palette()), QStringList({"Move"}));
    view()->switchToAllowedTab(ImageView::Effects, ImageView::Effects);
    EXPECT_EQ(barContent(harness.palette()), QStringList({"Move", "Shadow"}));
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    EXPECT_EQ(barContent(harness.palette()),
              QStringList({"[Delete]", "Delete Local", "Delete Exact", "&Undo", "|", "[Edges]",
                           "Edge Finding Options", "Edge Blending Options", "|", "[Navigation]",
                           "Pan"}));
}

TEST_F(ToolBarPaletteTest, EntriesForOtherTabsAppearOnlyOnTheirTabs)
{
    // An entry for the Final tab is held back while Workspace is shown.
    auto *later = add("Later", ImageView::Final, "");
    EXPECT_FALSE(harness.palette()->actions().contains(later->toolAction()));
    auto *now = add("Now", ImageView::Workspace, "");
    // A Workspace entry added later goes to the very end, after "Pan".
    EXPECT_EQ(harness.palette()->actions().last(), now->toolAction());
    view()->switchToAllowedTab(ImageView::Final, ImageView::Final);
    // On Final only the held-back entry appears, with no caption, since its label was empty.
    EXPECT_EQ(barContent(harness.palette()), QStringList({"Later"}));
}

TEST_F(ToolBarPaletteTest, EachTabRemembersItsToolWhileItIsEnabled)
{
    ModelImage image;
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    // Visiting Workspace without having chosen anything there leaves no memory for the tab.
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    // Without a memory the first enabled entry of the tab is chosen.
    EXPECT_EQ(GmTool::currentTool(), local);

    // Choosing "Delete Exact" on Workspace is what the tab remembers once it is left.
    exact->installSlot();
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(GmTool::currentTool(), mover);
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    EXPECT_EQ(GmTool::currentTool(), exact);

    // A remembered tool that is disabled when the tab comes back gives way to the first enabled
    // entry.
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    // The remembered tool is disabled while another tab is shown.
    exact->toolAction()->setEnabled(false);
    // Disconnecting keeps the tab change from enabling the tool again, so it is still disabled
    // when Workspace returns.
    QObject::disconnect(view(), &ImageView::viewTabChanged, exact, &GmTool::setEnabledSlot);
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    EXPECT_EQ(GmTool::currentTool(), local);
}

TEST_F(ToolBarPaletteTest, LeavingWithTheNoToolForgetsTheTabsMemory)
{
    ModelImage image;
    exact->installSlot();
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    ASSERT_EQ(GmTool::currentTool(), exact);
    // Choosing the NoTool while Workspace is shown replaces the memory, so on return the first
    // enabled entry, "Delete Local", is picked.
    harness.noTool()->installSlot();
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    EXPECT_EQ(GmTool::currentTool(), local);
}

TEST_F(ToolBarPaletteTest, TabWithoutEnabledEntriesKeepsOnlyASupportingTool)
{
    // No image: nothing is enabled, so no entry can be chosen.
    auto *everywhere = add("Everywhere", ImageView::Compose, "");
    Q_UNUSED(everywhere);
    {
        // The image lives only in this block, so pan can be installed; once the block ends nothing
        // but the NoTool is enabled.
        ModelImage image;
        pan->installSlot();
    }
    ASSERT_EQ(GmTool::currentTool(), pan);
    // Workspace stays among the allowed tabs, so the current Workspace tool is not touched.
    view()->switchToAllowedTab(ImageView::Workspace | ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(GmTool::currentTool(), pan); // stays: Workspace is still current
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    // With only Compose allowed the pan tool must go, and "Everywhere" is disabled without an
    // image, so the NoTool is left.
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
}

TEST_F(ToolBarPaletteTest, RemovedAndDestroyedActionsNeverComeBack)
{
    // Removing an action by hand takes it out for good; tab switches do not add it back.
    harness.palette()->removeAction(undo);
    EXPECT_FALSE(harness.palette()->actions().contains(undo));
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    EXPECT_FALSE(harness.palette()->actions().contains(undo));

    auto *redo = new QAction("&Redo", &harness);
    harness.palette()->addTool(redo, ImageView::Workspace | ImageView::Compose);
    // The action is destroyed while it is still registered; the rebuilt Compose list must skip it
    // and show only "Move".
    delete redo;
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_EQ(barContent(harness.palette()), QStringList({"Move"}));
}

TEST_F(ToolBarPaletteTest, ARememberedToolDestroyedMeanwhileIsNotTriggered)
{
    ModelImage image;
    // The tool is owned by the test rather than the harness, so it can be destroyed mid-test.
    auto temporary = std::make_unique<TestTool>("Temporary", "", ImageView::Workspace, nullptr);
    harness.palette()->addTool(temporary->toolAction(), ImageView::Workspace);
    temporary->installSlot();
    view()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    // Destroyed while Compose is shown, so Workspace's memory refers to a tool that no longer
    // exists.
    temporary.reset();
    view()->switchToAllowedTab(ImageView::Workspace, ImageView::Workspace);
    // Coming back falls through to the first enabled entry instead of triggering the destroyed
    // tool.
    EXPECT_EQ(GmTool::currentTool(), local);
}

} // namespace
