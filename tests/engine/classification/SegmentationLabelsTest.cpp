/*
 * Checks that a segmentation which has already flooded at an image tolerance of 2.03 runs its
 * label stage once more when the tolerance drops to 1.0, 0.5 or -1.0, and is then left with no
 * labels: a label count of -1 and empty watershed and fine label arrays.
 */
#include "engine/classification/Segmentation.h"

#include "engine/TestImages.h"

#include <gtest/gtest.h>

using Seg = classification::Segmentation<6, 0>;
using tessel::utility::ProgressScope;

namespace {

Seg::Parameters floodingParameters(float imageTol)
{
    Seg::Parameters p;
    p.colourBits = 4;
    p.featureTol = 1.05f;
    p.imageTol = imageTol;
    p.focus = 0.0f;
    p.reserved7 = 0.0f;
    p.interpolation = 0;
    p.resolution = 3;
    p.overlap = 1;
    p.histogramMode = 4;
    p.inFocusEdgeWidth = 2;
    return p;
}

class SegmentationLabels : public ::testing::TestWithParam<float>
{
};

} // namespace

TEST_P(SegmentationLabels, ToleranceOfOneOrLessReleasesEveryLabel)
{
    Seg segmentation;
    segmentation.setInput(testimages::randomFeatures(23, 30, 4u));
    segmentation.parameters() = floodingParameters(2.03f);
    segmentation.update(ProgressScope());

    // The first update at 2.03 makes labels exist. Only imageTol changes before this second
    // update, so the label stage counter must rise by exactly one.
    segmentation.parameters().imageTol = GetParam();
    const int before = segmentation.stageRunCount(Seg::Stage::Labels);
    EXPECT_TRUE(segmentation.update(ProgressScope()));
    EXPECT_EQ(segmentation.stageRunCount(Seg::Stage::Labels), before + 1);
    EXPECT_EQ(segmentation.labelCount(), -1);
    EXPECT_EQ(segmentation.watershedLabels().numElements(), 0);
    EXPECT_EQ(segmentation.fineLabels().numElements(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentationLabels, ::testing::Values(1.0f, 0.5f, -1.0f));
