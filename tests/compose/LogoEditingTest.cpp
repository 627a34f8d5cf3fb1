/*
 * Checks that the logo's editable state and its ItemIsMovable flag follow the current tool. A
 * shown CompositionWindow on the Effects tab gets an ImportLogoTool and a GlimPanTool. The test
 * finds the logo item by its z value, then installs tools one after another and checks the logo
 * after each step.
 */
#include "compose/GlimImageObject.h"
#include "compose/GlimPanTool.h"
#include "compose/ImportLogoTool.h"

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "workspace/ModelImage.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>

#include <memory>

namespace {

using namespace composefixtures;

constexpr qreal kLogoZ = 250;

/// The logo's handles and dragging belong to the Import Logo tool: the logo can be edited while
/// that tool is current and not while any other is.
class LogoEditingTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window->showAndWait());
        window->showTab(ImageView::Effects);
        GlimWidget *view = window->glimWidget;
        logoTool = window->addTool(
            std::make_unique<ImportLogoTool>(nullptr, ToolOptions::instance(), view));
        panTool = window->addTool(
            std::make_unique<GlimPanTool>(nullptr, nullptr, ToolOptions::instance(), view));
        for (QGraphicsItem *item : view->scene()->items())
            if (item->zValue() == kLogoZ)
                logo = static_cast<GlimImageObject *>(item);
        ASSERT_NE(logo, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        DocumentTest::TearDown();
    }

    // The flag and isEditable must agree, and a mismatch is recorded as a failure. The result is
    // true only if both are set.
    bool logoEditable() const
    {
        const bool movable = logo->flags().testFlag(QGraphicsItem::ItemIsMovable);
        EXPECT_EQ(movable, logo->isEditable());
        return logo->isEditable() && movable;
    }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    ModelImage image;
    ImportLogoTool *logoTool = nullptr;
    GlimPanTool *panTool = nullptr;
    GlimImageObject *logo = nullptr;
};

TEST_F(LogoEditingTest, LogoIsEditableOnlyWhileItsToolIsCurrent)
{
    struct Step
    {
        const char *tool;
        bool editable;
    };
    // The order switches back and forth, so each change is tested both ways, including a switch to
    // the window's none tool.
    const Step steps[] = {{"logo", true},  {"pan", false}, {"logo", true},
                          {"none", false}, {"logo", true}, {"pan", false}};
    for (const Step &step : steps) {
        const QString name = QString::fromLatin1(step.tool);
        GmTool *tool = name == "logo" ? static_cast<GmTool *>(logoTool)
            : name == "pan"           ? static_cast<GmTool *>(panTool)
                                      : static_cast<GmTool *>(window->none);
        // A successful install must make that tool the current one, which the next assertion
        // checks before the logo is examined.
        ASSERT_TRUE(tool->installSlot()) << step.tool;
        ASSERT_EQ(GmTool::currentTool(), tool) << step.tool;
        EXPECT_EQ(logoEditable(), step.editable) << step.tool;
    }
}

} // namespace
