#include "app/MainWindowFixture.h"

#include "testsupport/CaseNames.h"
#include "workspace/GmTool.h"
#include "workspace/NoTool.h"

#include <QActionGroup>

#include <ostream>

namespace {

struct ToolCase
{
    const char *name;
    /// The tool the user chose before the analysis starts; empty: none ("No Tool" current).
    const char *chosen;
    ImageView::ViewTab tab;
    const char *toolAfter;
    ImageView::ViewTab tabAfter;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(ToolCase, name);

class AnalysisStartTool : public MainWindowFixture, public ::testing::WithParamInterface<ToolCase>
{
};

/// An edge analysis that starts while no tool is chosen brings the masking tab and the Delete
/// Local brush; a tool the user already chose stays, on its tab.
TEST_P(AnalysisStartTool, KeepsAChosenToolAndOtherwiseOffersTheDeleteLocalBrush)
{
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("a.png")));
    const ToolCase &c = GetParam();
    showTab(c.tab);
    if (QString(c.chosen).isEmpty()) {
        ASSERT_TRUE(NoTool::instance()->installSlot());
    } else {
        QAction *tool = nullptr;
        for (QAction *candidate : GmTool::actionGroup()->actions()) {
            if (candidate->text() == c.chosen && candidate->isEnabled())
                tool = candidate;
        }
        ASSERT_NE(tool, nullptr) << c.chosen;
        tool->trigger();
    }
    ASSERT_EQ(window->imageView()->currentViewTab(), c.tab);

    emit GmModel::instance().imageAnalysisHasBegun();
    ASSERT_NE(GmTool::currentTool(), nullptr);
    EXPECT_EQ(GmTool::currentTool()->toolName(), QString(c.toolAfter));
    EXPECT_EQ(window->imageView()->currentViewTab(), c.tabAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, AnalysisStartTool,
    ::testing::Values(ToolCase {"NoneOnTheMaskingTab", "", ImageView::Workspace,
                                "Delete Local Brush", ImageView::Workspace},
                      ToolCase {"NoneOnTheComposeTab", "", ImageView::Compose, "Delete Local Brush",
                                ImageView::Workspace},
                      ToolCase {"Zoom", "Zoom", ImageView::Workspace, "Zoom", ImageView::Workspace},
                      ToolCase {"BlendExactBrush", "Blend Exact Brush", ImageView::Workspace,
                                "Blend Exact Brush", ImageView::Workspace},
                      ToolCase {"ChooseBackground", "Choose Background", ImageView::Compose,
                                "Choose Background", ImageView::Compose}),
    [](const ::testing::TestParamInfo<ToolCase> &info) { return std::string(info.param.name); });

} // namespace
