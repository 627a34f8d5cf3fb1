/*
 * Drives NyCmdSelect through the session fixture on the coffee photograph and checks the engine
 * calls it makes. A keep or delete stroke painted over the opposite status gets an undo step, the
 * select, the blend marking (NyAutoComplexAlt) and a despeckle. Other strokes get only the undo
 * step, the select and, where it runs, the cutout. Further tests cover whole-image marking, a
 * local stroke before analysis, the tip texts on failure, a library fault and the counts reported
 * after an undo.
 */
#include "ModelSessionFixture.h"

#include "model/GmBrushing.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdSelect.h"
#include "model/NyCmdUndo.h"
#include "testsupport/CaseNames.h"
#include "testsupport/QtPrinters.h"

#include <QSignalSpy>

#include <algorithm>
#include <ostream>

namespace {

using Calls = std::vector<std::string>;

constexpr unsigned char anyClass = 15;

/// A short stroke across the middle of the coffee photograph.
GmBrushing *strokeAcrossTheMiddle()
{
    // The command takes the stroke and destroys it, so each call hands back a fresh heap stroke.
    auto *stroke = new GmBrushing(Qt::red);
    stroke->brushing().beginStroke(ImagePointF(280, 200));
    stroke->brushing().continueStroke(ImagePointF(320, 200));
    return stroke;
}

TEST_F(ModelSessionTest, DeleteOverKeepIsOneUndoStepWithBlendMarkingAndDespeckle)
{
    openCoffee();
    engine.clearCalls();
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    // engine.calls() keeps the arguments, unlike engineCalls(), so the exact select and despeckle
    // arguments can be compared.
    const std::vector<std::string> calls = engine.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "NyBeginUndoStep(h)");
    EXPECT_EQ(calls[1], "NySelect(h,0,h,h,4,15,0)");
    // 0.75 is the autoBlueWidthF_ value that the fixture's SetUp writes into the blend options.
    EXPECT_EQ(calls[2], "NyAutoComplexAlt(h,h,0.75)");
    EXPECT_EQ(calls[3], "NyDespeckleSelection(h,h,3)");
    // The Keep bit shows that keep marks were already present before the delete stroke, which is
    // why the blend marking ran.
    EXPECT_EQ(model().statusArray()->statusesPresent(), NyStatusKeep | NyStatusDelete);
    EXPECT_TRUE(model().strokes().isEmpty()); // the command destroyed its stroke
    EXPECT_FALSE(model().isUntouched());
}

TEST_F(ModelSessionTest, KeepWithoutDeletePresentNeedsNoBlendMarking)
{
    openCoffee();
    engine.clearCalls();
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusKeep,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    // No NyAutoComplexAlt and no NyDespeckleSelection, because no delete marks were present for
    // the keep stroke to meet.
    EXPECT_EQ(engineCalls(), (Calls {"NyBeginUndoStep", "NySelect", "NyGenerateMask"}));
}

TEST_F(ModelSessionTest, BlendStrokeNeverTriggersTheBlendMarking)
{
    openCoffee();
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    engine.clearCalls();
    // The first stroke left delete marks next to the keep ones, yet a blend stroke over them still
    // gets only the plain calls.
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusBlend,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), (Calls {"NyBeginUndoStep", "NySelect", "NyGenerateMask"}));
}

/// A stroke painted over an image marked wholly with one status.
struct StrokeOverMarks
{
    const char *name;
    int marked;
    int painted;
    bool blendMarking;
};

GLIM_CASE_NAME(StrokeOverMarks, name);

class StrokeOverMarksTest : public ModelSessionTest,
                            public ::testing::WithParamInterface<StrokeOverMarks>
{
};

// An erase stroke paints keep: over delete it gets the blend marking like a keep stroke.
TEST_P(StrokeOverMarksTest, OnlyKeepOverDeleteOrDeleteOverKeepAddsBlendMarkingAndDespeckle)
{
    const StrokeOverMarks &c = GetParam();
    openCoffee();
    // The whole-image select marks everything with c.marked, which the next assertion confirms,
    // before the stroke is painted over it.
    model().submit(new NyCmdSelect(&model(), anyClass, c.marked));
    ASSERT_TRUE(drain());
    ASSERT_EQ(model().statusArray()->statusesPresent(), c.marked);
    engine.clearCalls();
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, c.painted,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    std::vector<std::string> calls = engineCalls();
    // NyGenerateMask is removed, so the comparison depends only on the undo step, the select and
    // the blend-marking calls.
    calls.erase(std::remove(calls.begin(), calls.end(), "NyGenerateMask"), calls.end());
    const Calls expected = c.blendMarking
        ? Calls {"NyBeginUndoStep", "NySelect", "NyAutoComplexAlt", "NyDespeckleSelection"}
        : Calls {"NyBeginUndoStep", "NySelect"};
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StrokeOverMarksTest,
    ::testing::Values(StrokeOverMarks {"KeepOverDelete", NyStatusDelete, NyStatusKeep, true},
                      StrokeOverMarks {"DeleteOverKeep", NyStatusKeep, NyStatusDelete, true},
                      StrokeOverMarks {"KeepOverKeep", NyStatusKeep, NyStatusKeep, false},
                      StrokeOverMarks {"DeleteOverDelete", NyStatusDelete, NyStatusDelete, false},
                      StrokeOverMarks {"BlendOverDelete", NyStatusDelete, NyStatusBlend, false},
                      StrokeOverMarks {"BlendOverKeep", NyStatusKeep, NyStatusBlend, false},
                      StrokeOverMarks {"KeepOverBlend", NyStatusBlend, NyStatusKeep, false},
                      StrokeOverMarks {"DeleteOverBlend", NyStatusBlend, NyStatusDelete, false}),
    [](const ::testing::TestParamInfo<StrokeOverMarks> &info) { return info.param.name; });

TEST_F(ModelSessionTest, WholeImageMarkingFromEqualToOpensNoUndoStep)
{
    openCoffee();
    engine.clearCalls();
    // Both status arguments are keep, so the command goes straight to NySelect without opening an
    // undo step.
    model().submit(new NyCmdSelect(&model(), NyStatusKeep, NyStatusKeep));
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), (Calls {"NySelect", "NyGenerateMask"}));
}

TEST_F(ModelSessionTest, LocalStrokeBeforeAnalysisReachesNoEngineAndShowsTheTip)
{
    // With the panel role off, no analysis follows openCoffee, so the image has no segmentation
    // yet.
    playEdgePanel = false;
    openCoffee();
    engine.clearCalls();
    // Catches every rectDirty; the loop below looks for one that covers the whole 600 x 400 image.
    QSignalSpy dirty(&model(), &GmModel::rectDirty);
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Local));
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), Calls {}); // only the queue's undo count query
    EXPECT_EQ(tipWindow.tips,
              QStringList {QStringLiteral("Use the <b>Apply</b> button to analyze the patch")});
    // The finish step still refreshes the display.
    bool wholeImage = false;
    for (const QList<QVariant> &signal : dirty)
        wholeImage |= signal.at(0).value<ImageRectF>() == ImageRectF(0, 0, 600, 400);
    EXPECT_TRUE(wholeImage);
}

TEST_F(ModelSessionTest, ExactStrokeWithoutSegmentationGetsTheTipText)
{
    playEdgePanel = false;
    openCoffee();
    // When the despeckle answers 10, the command writes the no-segmentation message into the tip
    // window's text rather than adding a tip.
    engine.scriptStatus("NyDespeckleSelection", {10});
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    EXPECT_EQ(tipWindow.texts,
              QStringList {QStringLiteral("Brushing failed because no segmentation was "
                                          "available. Apply some Edge Detection options to "
                                          "create a segmentation")});
}

TEST_F(ModelSessionTest, LibraryFailureDeclaresTheLibraryDead)
{
    openCoffee();
    // Status 5 from NySelect is enough for the queue to report deadLibrary once with the message
    // Library Fault and to stay dead.
    engine.scriptStatus("NySelect", {5});
    QSignalSpy dead(queue.get(), &NymaskThread::deadLibrary);
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    ASSERT_EQ(dead.count(), 1);
    // Argument 0 of deadLibrary is the command; argument 1 is the message.
    EXPECT_EQ(dead.at(0).at(1).toString(), QStringLiteral("Library Fault"));
    EXPECT_TRUE(queue->isLibraryDead());
}

TEST_F(ModelSessionTest, UndoOfAStrokeReportsTheCounts)
{
    openCoffee();
    model().submit(new NyCmdSelect(&model(), strokeAcrossTheMiddle(), anyClass, NyStatusDelete,
                                   NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    // The spy starts only after the stroke has drained, so its first emission belongs to the undo.
    QSignalSpy counts(&model(), &GmModel::nyUndoStackChanged);
    model().submit(new NyCmdUndo(&model()));
    ASSERT_TRUE(drain());
    ASSERT_GE(counts.count(), 1);
    // After undoing the only stroke, the first report carries the counts 0 and 1.
    EXPECT_EQ(counts.at(0), (QList<QVariant> {0u, 1u}));
}

} // namespace
