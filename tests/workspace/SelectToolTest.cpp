// The masking brushes over the document model on the stand-in engine.
#include "workspace/SelectTool.h"

#include "model/CvSourceImage.h"
#include "model/FakeEngine.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "workspace/ComplexExactTool.h"
#include "workspace/DeleteExactTool.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EdgeDetectionOptions.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/EraseExactTool.h"
#include "workspace/ParameterStack.h"

#include "workspace/WorkspaceHarness.h"

#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Upper bound in milliseconds for each wait on the mask thread. After it qWaitFor returns false,
// and the ASSERTs turn that into a failure.
constexpr int waitMs = 10000;

/// The arguments of one logged NySelect call.
struct SelectCall
{
    // The -1 defaults match no parsed scope, status or strength the tests compare against.
    int scope = -1;
    int to = -1;
    int from = -1;
    double strength = -1;
};

class SelectToolTest : public ::testing::Test
{
protected:
    // Registers the pointer type so that queued signal connections carrying it between threads can
    // deliver the argument.
    SelectToolTest() { qRegisterMetaType<const CvSourceImage *>(); }

    static GmModel &model() { return GmModel::instance(); }

    // Requires the thread to be idle, to have an empty queue and to be accepting work. Together
    // these mean every submitted command has both left the queue and finished.
    static bool drain()
    {
        return QTest::qWaitFor(
            [] {
                const NymaskThread *queue = NymaskThread::instance();
                return !queue->isBusy() && queue->queuedCount() == 0 && queue->isAccepting();
            },
            waitMs);
    }

    // Uses ASSERTs inside a helper, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // when loading fails.
    void openCoffee()
    {
        ASSERT_TRUE(harness.loadFile(QStringLiteral(GLIM_TESTDATA_DIR "/coffee-600x400.png")));
        ASSERT_TRUE(drain());
        // The session starts by marking the whole image keep.
        ASSERT_EQ(allSelects().size(), 1u);
        ASSERT_EQ(allSelects().front().to, NyStatusKeep);
    }

    /// The select calls after the session's first.
    std::vector<SelectCall> selects() const
    {
        // Drops the session's initial keep-everything call, so the tests count only the commands
        // made by brushes.
        std::vector<SelectCall> found = allSelects();
        if (!found.empty())
            found.erase(found.begin());
        return found;
    }

    std::vector<SelectCall> allSelects() const
    {
        std::vector<SelectCall> found;
        for (const std::string &call : engine.calls()) {
            // rfind from position 0 is a prefix test: only calls starting with "NySelect(" are
            // parsed.
            if (call.rfind("NySelect(", 0) != 0)
                continue;
            // The text after the first '(' with the final ')' chopped off is split on commas into
            // seven arguments. The second becomes scope; the fifth, sixth and seventh become to,
            // from and strength.
            const QStringList fields = QString::fromStdString(call)
                                           .section(QLatin1Char('('), 1)
                                           .chopped(1)
                                           .split(QLatin1Char(','));
            // session, scope, image, mask, to, from, strength
            found.push_back({fields.at(1).toInt(), fields.at(4).toInt(), fields.at(5).toInt(),
                             fields.at(6).toDouble()});
        }
        return found;
    }

    /// Sends a mouse event through `brush` at image point `at`, as the canvas does.
    static void mouse(GmTool *brush, QEvent::Type type, Qt::MouseButtons held, QPointF at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Moves report no button of their own. Press and release report the left button, while
        // `held` gives the buttons still down afterwards, which is why releases pass NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, at, button, held, modifiers);
        // The tool's button state is updated before the handler runs, so the handler sees the
        // buttons as this event leaves them.
        brush->updateButtonState(&e);
        // Canvas and image coordinates are taken to be the same here, so one point serves as both
        // the event position and the image point.
        const ImagePointF point(at.x(), at.y());
        if (type == QEvent::MouseButtonPress)
            brush->mousePress(&e, point);
        else if (type == QEvent::MouseMove)
            brush->mouseMove(&e, point);
        else
            brush->mouseRelease(&e, point);
    }

    static void click(GmTool *brush, QPointF at)
    {
        mouse(brush, QEvent::MouseButtonPress, Qt::LeftButton, at);
        mouse(brush, QEvent::MouseButtonRelease, Qt::NoButton, at);
    }

    static int statusAt(int x, int y)
    {
        // Only the low four bits of the status image's pixel index are kept; the tests compare
        // them with the NyStatus values.
        return model().statusArray()->statusImage().pixelIndex(x, y) & 0x0f;
    }

    // Declared before the harness, so it is built first and destroyed last.
    FakeEngine engine;
    WorkspaceHarness harness;
};

TEST_F(SelectToolTest, TheLocalBrushWaitsForTheAnalysisToStart)
{
    // Without the edge-finding panel's part no analysis starts with the session.
    QObject::disconnect(&model(), &GmModel::sessionHasBegun,
                        harness.edgeFindingTool()->optionsPanel(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    QAction *local = harness.deleteLocalBrush()->toolAction();
    EXPECT_TRUE(harness.deleteExactBrush()->toolAction()->isEnabled());
    EXPECT_FALSE(local->isEnabled());
    // installSlot fails while the brush's action is disabled.
    EXPECT_FALSE(harness.deleteLocalBrush()->installSlot());

    // Pauses the engine at the next analysis call, so the test can inspect the state while the
    // analysis has started but not finished.
    engine.holdNext("NyAnalyseImage");
    model().segmentationStuff()->analyse();
    ASSERT_TRUE(engine.waitUntilHeld());
    // Delivers the queued notification that the analysis has started.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model().segmentationStuff()->hasAnalysis());
    // The local brush is enabled as soon as the analysis starts, even though no analysis result
    // exists yet.
    EXPECT_TRUE(local->isEnabled());
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_TRUE(model().segmentationStuff()->hasAnalysis());
    EXPECT_TRUE(local->isEnabled());

    // Off the Workspace tab no brush works.
    harness.imageView()->switchToAllowedTab(ImageView::Compose, ImageView::Compose);
    EXPECT_FALSE(local->isEnabled());
    EXPECT_FALSE(harness.eraseExactBrush()->toolAction()->isEnabled());
}

TEST_F(SelectToolTest, EachClickBecomesOneSelectCommandThatMayChangeEveryClass)
{
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    struct Case
    {
        SelectTool *brush;
        int to;
        int scope;
        QColor colour;
    };
    const Case cases[] = {
        {harness.deleteExactBrush(), NyStatusDelete, 0, QColor(255, 0, 0)},
        {harness.blendExactBrush(), NyStatusBlend, 0, QColor(0, 0, 255)},
        {harness.eraseExactBrush(), NyStatusKeep, 0, QColor(160, 160, 164)},
        {harness.deleteLocalBrush(), NyStatusDelete, 1, QColor(255, 0, 0)},
    };
    // Each brush dabs at a different x (100, 200, 300, 400), so one dab's status never overlaps
    // the next.
    int x = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.brush->toolName().toStdString());
        ASSERT_TRUE(c.brush->installSlot());
        const std::size_t before = selects().size();
        mouse(c.brush, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(x, 100));
        // The press alone creates a single stroke carrying the brush's colour; the command is sent
        // only on release.
        ASSERT_EQ(model().strokes().size(), 1);
        EXPECT_EQ(model().strokes().first()->brushing().colour(), c.colour);
        EXPECT_EQ(c.brush->outlineColour(), c.colour);
        mouse(c.brush, QEvent::MouseButtonRelease, Qt::NoButton, QPointF(x, 100));
        ASSERT_TRUE(drain());
        const std::vector<SelectCall> after = selects();
        ASSERT_EQ(after.size(), before + 1);
        EXPECT_EQ(after.back().scope, c.scope);
        EXPECT_EQ(after.back().to, c.to);
        // `from` is the same value for every brush, whatever its target class. The status checked
        // below confirms that the dab's pixels end up in the target class.
        EXPECT_EQ(after.back().from, 15);
        // The command covered the dab and then let go of the stroke.
        EXPECT_EQ(statusAt(x, 100), c.to);
        // The stroke is dropped once its command has run.
        EXPECT_TRUE(model().strokes().isEmpty());
        x += 100;
    }
}

TEST_F(SelectToolTest, EscapeOrAnotherToolSubmitsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    SelectTool *brush = harness.deleteExactBrush();
    ASSERT_TRUE(brush->installSlot());
    mouse(brush, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(100, 100));
    mouse(brush, QEvent::MouseMove, Qt::LeftButton, QPointF(140, 100));
    // Escape in mid-drag drops the stroke, so the release that follows sends nothing.
    brush->cancel();
    mouse(brush, QEvent::MouseButtonRelease, Qt::NoButton, QPointF(140, 100));

    mouse(brush, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(100, 100));
    // Installing another tool while the button is down also drops the stroke, so this release
    // sends nothing either.
    ASSERT_TRUE(harness.eraseExactBrush()->installSlot());
    mouse(brush, QEvent::MouseButtonRelease, Qt::NoButton, QPointF(100, 100));
    ASSERT_TRUE(drain());
    EXPECT_TRUE(selects().empty());
    // (120, 100) lies on the dragged path in both attempts, yet it is still keep.
    EXPECT_EQ(statusAt(120, 100), NyStatusKeep);
}

TEST_F(SelectToolTest, ShiftMovesPaintOneStraightSegmentOnRelease)
{
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    // A 3-pixel brush keeps the painted line narrow, so the probes off the final segment stay
    // clear of it.
    BrushingTool::setBrushSize(3);
    SelectTool *brush = harness.deleteExactBrush();
    ASSERT_TRUE(brush->installSlot());
    mouse(brush, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(100, 100));
    // With Shift held, moves only move the end point. The release paints one straight segment from
    // the press point (100, 100) to the release point (200, 100), passing (150, 100). The first
    // Shift segment's midpoint (125, 130) and its end (150, 160) are never painted.
    mouse(brush, QEvent::MouseMove, Qt::LeftButton, QPointF(150, 160), Qt::ShiftModifier);
    mouse(brush, QEvent::MouseMove, Qt::LeftButton, QPointF(200, 100), Qt::ShiftModifier);
    mouse(brush, QEvent::MouseButtonRelease, Qt::NoButton, QPointF(200, 100), Qt::ShiftModifier);
    ASSERT_TRUE(drain());
    ASSERT_EQ(selects().size(), 1u);
    EXPECT_EQ(statusAt(150, 100), NyStatusDelete);
    EXPECT_EQ(statusAt(200, 100), NyStatusDelete);
    // The intermediate Shift position was never painted.
    EXPECT_EQ(statusAt(150, 160), NyStatusKeep);
    EXPECT_EQ(statusAt(125, 130), NyStatusKeep);
}

TEST_F(SelectToolTest, OnlyTheLocalBrushUsesTheStrengthRow)
{
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    // The stack has no meta-object of its own: look for it by its C++ type.
    ParameterStack *stack = nullptr;
    // findChildren with a QWidget type plus dynamic_cast finds the stack; the conditional keeps
    // the first match.
    for (QWidget *child : harness.deleteLocalBrush()->optionsPage()->findChildren<QWidget *>())
        stack = stack ? stack : dynamic_cast<ParameterStack *>(child);
    ASSERT_NE(stack, nullptr);
    QList<int> row;
    // Fills `row` with the grid layout indices of the Strength row's widgets. The result is
    // asserted before those indices are used.
    ASSERT_TRUE(stack->rowWidgets(QStringLiteral("Strength"), row));
    // True only if every widget in the row is enabled; an empty row would also give true.
    const auto rowEnabled = [&] {
        bool all = true;
        for (int index : std::as_const(row))
            all = all && stack->gridLayout()->itemAt(index)->widget()->isEnabled();
        return all;
    };
    // The local brush appears twice, so the row is also checked being re-enabled after another
    // brush disabled it.
    const std::pair<SelectTool *, bool> cases[] = {
        {harness.deleteLocalBrush(), true}, {harness.deleteExactBrush(), false},
        {harness.deleteLocalBrush(), true}, {harness.blendExactBrush(), false},
        {harness.eraseExactBrush(), false},
    };
    for (const auto &[brush, uses] : cases) {
        ASSERT_TRUE(brush->installSlot());
        EXPECT_EQ(rowEnabled(), uses) << brush->toolName().toStdString();
    }

    // The local brush's command carries the strength.
    stack->rows.value(QStringLiteral("Strength"))->setValue(3);
    ASSERT_TRUE(harness.deleteLocalBrush()->installSlot());
    click(harness.deleteLocalBrush(), QPointF(300, 200));
    ASSERT_TRUE(drain());
    ASSERT_EQ(selects().size(), 1u);
    EXPECT_EQ(selects().back().strength, 3.0);
}

TEST_F(SelectToolTest, ErasingTurnsDeleteAndBlendBackIntoKeep)
{
    ASSERT_NO_FATAL_FAILURE(openCoffee());
    // A 9-pixel brush keeps the dabs at x = 100 and x = 300 well apart.
    BrushingTool::setBrushSize(9);
    click(harness.deleteExactBrush(), QPointF(100, 100));
    click(harness.blendExactBrush(), QPointF(300, 100));
    ASSERT_TRUE(drain());
    ASSERT_EQ(statusAt(100, 100), NyStatusDelete);
    ASSERT_EQ(statusAt(300, 100), NyStatusBlend);
    // Erase clicks on the same points turn both the delete dab and the blend dab back into keep.
    click(harness.eraseExactBrush(), QPointF(100, 100));
    click(harness.eraseExactBrush(), QPointF(300, 100));
    ASSERT_TRUE(drain());
    EXPECT_EQ(statusAt(100, 100), NyStatusKeep);
    EXPECT_EQ(statusAt(300, 100), NyStatusKeep);
}

TEST_F(SelectToolTest, TheDeleteBrushesFollowTheUsersDeleteMaskColour)
{
    // The colours are read from the services at the time of each call, so inserting them here
    // changes what the brushes report.
    harness.services.colors.insert(QStringLiteral("Delete Mask"), QColor(250, 120, 0));
    harness.services.colors.insert(QStringLiteral("Blend Mask"), QColor(0, 160, 160));
    EXPECT_EQ(harness.deleteExactBrush()->strokeColour(), QColor(250, 120, 0));
    EXPECT_EQ(harness.deleteLocalBrush()->outlineColour(), QColor(250, 120, 0));
    EXPECT_EQ(harness.blendExactBrush()->strokeColour(), QColor(0, 160, 160));
    // The erase brush keeps its fixed grey, whatever colours the user has set.
    EXPECT_EQ(harness.eraseExactBrush()->strokeColour(), QColor(160, 160, 164));
}

TEST_F(SelectToolTest, TheBrushesActionsNameTheirKeysAndHelp)
{
    const std::pair<SelectTool *, const char *> cases[] = {
        {harness.deleteExactBrush(), "Delete Exact Brush (D)"},
        {harness.blendExactBrush(), "Blend Exact Brush (B)"},
        {harness.eraseExactBrush(), "Erase Exact Brush (E)"},
        {harness.deleteLocalBrush(), "Delete Local Brush (Shift+D)"},
    };
    // Each tool tip is the tool name followed by its shortcut in parentheses. Each help text
    // starts with the bold name and ends with a link to the brushes help page, and each action
    // appears in the brush menu.
    for (const auto &[brush, tip] : cases) {
        QAction *action = brush->toolAction();
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(tip));
        EXPECT_TRUE(action->whatsThis().startsWith(QStringLiteral("<p><b>") + brush->toolName()));
        EXPECT_TRUE(
            action->whatsThis().endsWith(QStringLiteral("using_brushes.htm\">Learn More</a></p>")))
            << action->whatsThis().toStdString();
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_TRUE(harness.brushMenu()->actions().contains(action));
    }
}

} // namespace
