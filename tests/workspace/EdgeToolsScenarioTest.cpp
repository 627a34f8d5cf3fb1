// The edge tools on the real engine: open a photograph, drag the edge count, move the ratio.
#include "workspace/EdgeToolsScenario.h"

#include "model/BlendingStuff.h"
#include "model/GmModel.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/NyCmdGenerateMask.h"
#include "model/SegmentationStuff.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/ToolOptions.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString rocket = QStringLiteral(GLIM_TESTDATA_DIR "/rocket.jpg");
const QString findingEdges = QStringLiteral("Finding Edges in Image...");
const QString creatingCutout = QStringLiteral("Creating Cut-out...");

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
