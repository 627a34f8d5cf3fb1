// The edge tools on the real engine: open a photograph, drag the edge count, move the ratio.
#include "workspace/EdgeToolsScenario.h"

#include "model/BlendingStuff.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/NyCmdGenerateMask.h"
#include "model/SegmentationStuff.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ToolOptions.h"
#include "workspace/ViewOptions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString rocket = QStringLiteral(GLIM_TESTDATA_DIR "/rocket.jpg");
const QString findingEdges = QStringLiteral("Finding Edges in Image...");
const QString creatingCutout = QStringLiteral("Creating Cut-out...");

int alphaAt(int x, int y)
{
    return qAlpha(GmModel::instance().blendImage()->image().pixel(x, y));
}

TEST(EdgeToolsScenarioTest, OpenDragTheEdgeCountMoveTheRatioAndLeaveTheStoreAlone)
{
    EdgeToolsScenario scenario;
    WorkspaceHarness &harness = scenario.harness;
    harness.resize(1000, 680);
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness));

    // Opening: the edge-finding panel starts the image's analysis.
    ASSERT_TRUE(scenario.open(rocket)) << harness.services.warnings.join("; ").toStdString();
    GmModel &model = GmModel::instance();
    EXPECT_EQ(scenario.logLines(findingEdges, "prepare").size(), 1);
    EXPECT_TRUE(model.segmentationStuff()->hasAnalysis());

    // An edge-count drag: each position cancels the analysis before it and submits its own;
    // only the last one runs to its end.
    ASSERT_TRUE(harness.edgeFindingTool()->installSlot());
    EXPECT_EQ(ToolOptions::instance()->currentPage(), harness.edgeFindingTool()->optionsPage());
    QList<float> started;
    QObject::connect(scenario.queue(), &NymaskThread::commandStarted, &harness,
                     [&started](NymaskCommand *command) {
                         if (auto *analysis = dynamic_cast<NyCmdAnalyseImage *>(command))
                             started.append(analysis->parameters().tolerance);
                     });
    QList<int> positions;
    for (int position = 11; position <= 30; ++position)
        positions.append(position);
    EdgeToolsScenario::drag(scenario.edgeCountSlider(), positions);
    EXPECT_LE(scenario.queue()->queuedCount(), 1);
    ASSERT_TRUE(scenario.drain());
    const int stopped = int(scenario.logLines(findingEdges, "cancelling").size()
                            + scenario.logLines(findingEdges, "discarded").size());
    EXPECT_EQ(stopped, int(positions.size()) - 1);
    ASSERT_FALSE(started.isEmpty());
    EXPECT_NEAR(started.last(), 0.29f, 1e-6);
    EXPECT_TRUE(model.segmentationStuff()->hasAnalysis());
    EXPECT_EQ(model.segmentationStuff()->edos.sensitivity.current, 30);

    // A Delete Local stroke in the sky floods up to the new edges: the cut-out there is clear
    // and the rocket stays.
    scenario.deleteSky();
    ASSERT_TRUE(scenario.drain());
    EXPECT_EQ(alphaAt(255, 80), 0);
    EXPECT_EQ(alphaAt(320, 250), 255);

    // A ratio change asks for a new cut-out and stops the one before: one stays alive.
    ASSERT_TRUE(harness.edgeBlendingTool()->installSlot());
    const int cutoutsBefore = int(scenario.logLines(creatingCutout, "prepare").size());
    for (int position : {5, 4, 3, 2}) {
        scenario.ratioSlider()->setValue(position);
        EXPECT_LE(scenario.queue()->queuedCount(), 1) << position;
    }
    ASSERT_TRUE(scenario.drain());
    EXPECT_EQ(scenario.logLines(creatingCutout, "cancelling").size()
                  + scenario.logLines(creatingCutout, "discarded").size(),
              3);
    EXPECT_GT(scenario.logLines(creatingCutout, "prepare").size(), cutoutsBefore);
    EXPECT_FLOAT_EQ(model.blendingStuff()->options.blendRatioF_, 0.75f);

    // "PersistOptions" off: the edge panels write nothing when the tools go.
    harness.deleteTools();
    const QStringList written = QSettings().allKeys();
    for (const QString &key : written)
        EXPECT_EQ(key, QString("ToolOptions/Common/Size"));
}

} // namespace

namespace {

/// Under Xvfb (not offscreen) with GLIM_EDGE_SCREENSHOT_DIR naming a folder: runs the scenario
/// in a shown harness and saves two pictures of the screen there: "edge-finding.png" (edges
/// shown, the Edge Finding Options pane, the viewer) and "brush-outline.png" (the Delete Local
/// brush's outline under the mouse).
TEST(EdgeToolsScreenshot, SavesPicturesAfterTheScenario)
{
    const QString folder = qEnvironmentVariable("GLIM_EDGE_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "set GLIM_EDGE_SCREENSHOT_DIR and run under xvfb-run";

    EdgeToolsScenario scenario;
    WorkspaceHarness &harness = scenario.harness;
    harness.setGeometry(20, 40, 1240, 820);
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness));
    ASSERT_TRUE(scenario.open(rocket));
    ASSERT_TRUE(harness.edgeFindingTool()->installSlot());
    EdgeToolsScenario::drag(scenario.edgeCountSlider(), {20, 30, 40});
    ASSERT_TRUE(scenario.drain());
    scenario.deleteSky();
    ASSERT_TRUE(scenario.drain());
    ASSERT_TRUE(harness.edgeBlendingTool()->installSlot());
    scenario.ratioSlider()->setValue(2);
    ASSERT_TRUE(scenario.drain());

    // F2: the segment edges over the image.
    harness.viewOptions()->setShowVectorEdgesEnabled(true);
    harness.viewOptions()->setShowVectorEdges(true);
    GmModel::instance().signalDirtyImageSlot();

    ASSERT_TRUE(harness.edgeFindingTool()->installSlot());
    QTest::qWait(700);
    EXPECT_TRUE(harness.screen()->grabWindow(0).save(folder + "/edge-finding.png", "PNG"));

    ASSERT_TRUE(harness.deleteLocalBrush()->installSlot());
    QTest::mouseMove(scenario.canvas(), scenario.onCanvas(300, 140));
    QTest::qWait(700);
    EXPECT_TRUE(harness.screen()->grabWindow(0).save(folder + "/brush-outline.png", "PNG"));
}

} // namespace
