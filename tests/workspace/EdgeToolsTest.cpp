/*
 * Tests the Edge Finding and Edge Blending tools, plus the Preview Cut-out tool, inside a
 * WorkspaceHarness. The checks cover names, shortcuts, tips, help text, the view tabs each tool
 * supports, and whether each tool can be selected. Creating a ModelImage is what lets a tool
 * install; without one, triggering it leaves the NoTool current. edgeTool maps index 0 to the
 * finding tool and index 1 to the blending tool, so each loop runs one table over both. Further
 * tests check pane identity and layout, that canvas and key input do nothing, and that panes
 * deleted early leave the panels usable.
 */
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/TestRenderTool.h"

#include "model/GmModel.h"
#include "workspace/CommonBlendOptsWidget.h"
#include "workspace/EdgeDetectionOptions.h"
#include "workspace/NoTool.h"
#include "workspace/ToolBarPalette.h"
#include "workspace/ToolOptions.h"

#include "workspace/ModelImage.h"
#include "workspace/WorkspaceHarness.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One row of expected text. firstHelp must open the what's-this text, and helpPage must be the
// target of its closing Learn More link.
struct ToolCase
{
    const char *name;
    const char *shortcut;
    const char *helpPage;
    const char *firstHelp;
};

// Index 0 gives the finding tool and any other index gives the blending tool. Both are cast to the
// base so the loops can treat them alike.
GmTool *edgeTool(const WorkspaceHarness &harness, int index)
{
    return index == 0 ? static_cast<GmTool *>(harness.edgeFindingTool())
                      : static_cast<GmTool *>(harness.edgeBlendingTool());
}

TEST(EdgeToolsTest, NamesShortcutsTipsAndHelp)
{
    WorkspaceHarness harness;
    // The row order must match edgeTool's indices: row 0 is finding and row 1 is blending.
    const ToolCase cases[] = {
        {"Edge Finding Options", "F", "deleting_backgrounds/edge_finding.htm",
         "<p><b>Edge Finding Options</b></p><p>Increase or reduce the number of <b>Delete "
         "Edges</b> in the image.</p>"},
        {"Edge Blending Options", "O", "deleting_backgrounds/edge_blending.htm",
         "<p><b>Edge Blending Options</b></p><p>Use to change the width and type of edge "
         "blending.</p>"},
    };
    for (int i = 0; i < 2; ++i) {
        const GmTool *tool = edgeTool(harness, i);
        const ToolCase &c = cases[i];
        EXPECT_EQ(tool->toolName(), QString(c.name));
        EXPECT_EQ(tool->toolAction()->shortcut(), QKeySequence(QString(c.shortcut)));
        // The tooltip is the name followed by the shortcut in brackets, for example "Edge Finding
        // Options (F)".
        EXPECT_EQ(tool->toolAction()->toolTip(), QString("%1 (%2)").arg(c.name, c.shortcut));
        const QString help = tool->toolAction()->whatsThis();
        EXPECT_TRUE(help.startsWith(QString(c.firstHelp))) << help.toStdString();
        // The help must end with a Learn More paragraph whose link points at the tool's help page.
        EXPECT_TRUE(help.endsWith(QString("<a href=\"%1\">Learn More</a></p>").arg(c.helpPage)))
            << help.toStdString();
        EXPECT_EQ(tool->supportedViewTabs(), ImageView::ViewTabs(ImageView::Workspace));
        EXPECT_EQ(tool->toolAction()->actionGroup(), GmTool::actionGroup());
    }
    EXPECT_TRUE(harness.edgeFindingTool()->inherits("EdgeFindingTool"));
    EXPECT_TRUE(harness.edgeBlendingTool()->inherits("EdgeBlendingTool"));
}

// No ModelImage exists here, so each action stays disabled and triggering it changes nothing.
// installSlot refuses, and the NoTool stays current.
TEST(EdgeToolsTest, WithoutAnImageNeitherCanBeSelected)
{
    WorkspaceHarness harness;
    for (int i = 0; i < 2; ++i) {
        GmTool *tool = edgeTool(harness, i);
        EXPECT_FALSE(tool->toolAction()->isEnabled());
        tool->toolAction()->trigger();
        EXPECT_FALSE(tool->installSlot());
        EXPECT_EQ(GmTool::currentTool(), harness.noTool());
    }
}

// The pane pointers are taken before any install. After switching back and forth, the same widgets
// are still current and still returned, which shows the panes are reused rather than rebuilt.
TEST(EdgeToolsTest, EachToolShowsItsOwnPaneWhichIsNeverRebuilt)
{
    WorkspaceHarness harness;
    ModelImage image;
    QWidget *findingPane = harness.edgeFindingTool()->optionsPage();
    QWidget *blendingPane = harness.edgeBlendingTool()->optionsPage();
    ASSERT_NE(findingPane, nullptr);
    ASSERT_NE(blendingPane, nullptr);

    ASSERT_TRUE(harness.edgeFindingTool()->installSlot());
    EXPECT_EQ(ToolOptions::instance()->currentPage(), findingPane);
    ASSERT_TRUE(harness.edgeBlendingTool()->installSlot());
    EXPECT_EQ(ToolOptions::instance()->currentPage(), blendingPane);
    ASSERT_TRUE(harness.edgeFindingTool()->installSlot());
    EXPECT_EQ(ToolOptions::instance()->currentPage(), findingPane);
    EXPECT_EQ(harness.edgeFindingTool()->optionsPage(), findingPane);
    EXPECT_EQ(harness.edgeBlendingTool()->optionsPage(), blendingPane);
}

// Each pane's row must hold exactly four items with no margins: the first group, a vertical line
// frame, the second group, and a spacer with stretch 1 that pushes both groups to the left.
TEST(EdgeToolsTest, ThePanePacksLeftGroupSeparatorRightGroupAndAStretch)
{
    WorkspaceHarness harness;
    const QWidget *groups[2][2] = {
        {harness.edgeFindingTool()->optionsPanel()->sensitivityGroup(),
         harness.edgeFindingTool()->optionsPanel()->widthGroup()},
        {harness.edgeBlendingTool()->optionsPanel()->blendWidthGroup(),
         harness.edgeBlendingTool()->optionsPanel()->blendRatioGroup()},
    };
    for (int i = 0; i < 2; ++i) {
        auto *row = qobject_cast<QHBoxLayout *>(edgeTool(harness, i)->optionsPage()->layout());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->contentsMargins(), QMargins(0, 0, 0, 0));
        ASSERT_EQ(row->count(), 4);
        EXPECT_EQ(row->itemAt(0)->widget(), groups[i][0]);
        auto *line = qobject_cast<QFrame *>(row->itemAt(1)->widget());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        EXPECT_EQ(row->itemAt(2)->widget(), groups[i][1]);
        EXPECT_NE(row->itemAt(3)->spacerItem(), nullptr);
        EXPECT_EQ(row->stretch(3), 1);
    }
}

// Both tools show the arrow cursor, and a press, move and release, all sent with the same event
// object, add no stroke to the model. A plain key keeps the tool current, and Escape switches to
// the NoTool.
TEST(EdgeToolsTest, TheCanvasAndKeysDoNothingAndEscapeGivesTheNoTool)
{
    WorkspaceHarness harness;
    ModelImage image;
    for (int i = 0; i < 2; ++i) {
        GmTool *tool = edgeTool(harness, i);
        ASSERT_TRUE(tool->installSlot());
        EXPECT_EQ(tool->cursor().shape(), Qt::ArrowCursor);
        const QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        tool->mousePress(&press, ImagePointF(5, 5));
        tool->mouseMove(&press, ImagePointF(9, 9));
        tool->mouseRelease(&press, ImagePointF(9, 9));
        EXPECT_TRUE(GmModel::instance().strokes().isEmpty());
        QTest::keyClick(&harness, Qt::Key_A);
        EXPECT_EQ(GmTool::currentTool(), tool);
        QTest::keyClick(&harness, Qt::Key_Escape);
        EXPECT_EQ(GmTool::currentTool(), harness.noTool());
    }
}

// The panes are deleted behind the tools' backs, after which optionsPage reports nullptr. The
// model signals and the final deleteTools must then run without the panels touching the dead
// widgets.
TEST(EdgeToolsTest, APaneTheStackDeletedFirstLeavesThePanelsSafe)
{
    WorkspaceHarness harness;
    ModelImage image;
    harness.edgeFindingTool()->installSlot();
    harness.edgeBlendingTool()->installSlot();
    delete harness.edgeFindingTool()->optionsPage();
    delete harness.edgeBlendingTool()->optionsPage();
    EXPECT_EQ(harness.edgeFindingTool()->optionsPage(), nullptr);
    emit GmModel::instance().tellImageChanged(image.get());
    emit GmModel::instance().sessionHasBegun();
    harness.deleteTools(); // the panels' destructors meet only dead rows
}

// The Preview Cut-out tool has shortcut T, supports only the Workspace tab, has no options page
// and is not a brush. Its action is second in the shared group, right after the NoTool's, and is
// absent from the palette. The action is enabled only once a ModelImage exists, and cancel returns
// to the NoTool.
TEST(TestRenderToolTest, PreviewCutOutKeepsTheBaseBehaviourAndHasNoPage)
{
    WorkspaceHarness harness;
    TestRenderTool *tool = harness.testRenderTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->toolName(), QString("Preview Cut-out"));
    EXPECT_EQ(tool->toolAction()->shortcut(), QKeySequence(QString("T")));
    EXPECT_EQ(tool->toolAction()->toolTip(), QString("Preview Cut-out (T)"));
    EXPECT_EQ(tool->supportedViewTabs(), ImageView::ViewTabs(ImageView::Workspace));
    EXPECT_EQ(tool->optionsPage(), nullptr);
    EXPECT_FALSE(tool->isBrush());
    // Made right after the NoTool, and listed nowhere.
    const QList<QAction *> group = GmTool::actionGroup()->actions();
    ASSERT_GE(group.size(), 2);
    EXPECT_EQ(group.at(0), harness.noTool()->toolAction());
    EXPECT_EQ(group.at(1), tool->toolAction());
    EXPECT_FALSE(harness.palette()->actions().contains(tool->toolAction()));

    EXPECT_FALSE(tool->toolAction()->isEnabled());
    ModelImage image;
    EXPECT_TRUE(tool->toolAction()->isEnabled());
    ASSERT_TRUE(tool->installSlot());
    tool->cancel();
    EXPECT_EQ(GmTool::currentTool(), harness.noTool());
}

} // namespace
