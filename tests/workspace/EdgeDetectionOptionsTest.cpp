/*
 * Tests for the edge detection panel. It has a "Number of Edges" slider, a width slider paired
 * with a pixel spin box, and radio choices for contrast and filtering that have no row of their
 * own. Each test resets the one shared model's edge options and listens for analyses the model
 * starts, recording the engine parameters of each. The tests show that moving a slider analyses
 * the image while the panel is attached, and that choices and shown values only change the record.
 * The width is kept in image pixels and converted when the working resolution changes. Settings
 * are read and written only when persistence is on.
 */
#include "workspace/EdgeDetectionOptions.h"

#include "model/EDOs.h"
#include "model/GmModel.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/SegmentationStuff.h"

#include "testsupport/ShellServicesStub.h"
#include "workspace/ModelImage.h"
#include "workspace/TemporarySettings.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

namespace {

class EdgeDetectionOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EDOs &values = edos();
        // The options live in the shared model, so every test resets them. A widthInImageCoords of
        // -1 is one of the "not set yet" values, as a later test shows.
        values.sensitivity = GmValue<int>(EDOs::initialSensitivity);
        values.width = GmValue<int>(EDOs::initialWidth);
        values.texture = GmValue<int>(EDOs::initialTexture);
        values.contrast = GmValue<int>(EDOs::initialContrast);
        values.widthInImageCoords = -1;
        // At resolution 1 the slider's width and the image-pixel width are equal, which is why
        // width 12 is also stored as 12 image pixels.
        GmModel::instance().chooseResolution(1);
        // Without a command queue an analysis command is made and dropped at once: record the
        // engine parameters of each one as it is announced.
        analysisBegun
            = QObject::connect(&GmModel::instance(), &GmModel::imageAnalysisHasBegun, [this] {
                  const SegmentationStuff *stuff = GmModel::instance().segmentationStuff();
                  // A failed ASSERT inside the lambda only returns from the lambda; the test then
                  // sees a missing entry.
                  ASSERT_TRUE(stuff->runningAnalysis);
                  analyses.push_back(stuff->runningAnalysis->parameters());
              });
    }
    // The lambda captures this, and the model outlives the fixture, so the connection must end
    // with the test.
    void TearDown() override { QObject::disconnect(analysisBegun); }

    static EDOs &edos() { return GmModel::instance().segmentationStuff()->edos; }

    void makePanel()
    {
        panel = std::make_unique<EdgeDetectionOptions>(PanelPersistence::Persistable);
        pane = std::make_unique<QWidget>();
        panel->sensitivityGroup()->setParent(pane.get());
        // Like the blending panel, the rows move into a pane that owns and deletes them.
        panel->widthGroup()->setParent(pane.get());
    }
    void destroyPanel()
    {
        panel.reset();
        pane.reset();
    }

    QSlider *countSlider() const { return panel->sensitivityGroup()->findChild<QSlider *>(); }
    QSlider *widthSlider() const { return panel->widthGroup()->findChild<QSlider *>(); }
    QSpinBox *widthBox() const { return panel->widthGroup()->findChild<QSpinBox *>(); }
    QString countCaption() const
    {
        // The caption is the group's first label.
        return panel->sensitivityGroup()->findChildren<QLabel *>().first()->text();
    }
    QRadioButton *button(const char *key) const
    {
        // Each radio button's object name is also its settings key, which the persistence tests
        // read back.
        return panel->findChild<QRadioButton *>(QString::fromLatin1(key));
    }

    TemporarySettings settings;
    ShellServicesStub shell;
    std::unique_ptr<EdgeDetectionOptions> panel;
    std::unique_ptr<QWidget> pane;
    std::vector<NyAnalysisParameters> analyses;
    QMetaObject::Connection analysisBegun;
};

TEST_F(EdgeDetectionOptionsTest, ConstructionAndShowingValuesStartNothing)
{
    makePanel();
    EXPECT_EQ(countSlider()->value(), EDOs::initialSensitivity);
    EXPECT_EQ(countCaption(), QString("Number of Edges:    50 %"));
    EXPECT_EQ(widthSlider()->value(), EDOs::initialWidth);
    EXPECT_EQ(widthBox()->value(), EDOs::initialWidth);
    EXPECT_EQ(widthBox()->suffix(), QString("px"));

    EDOs other;
    other.sensitivity.current = 77;
    other.width.current = 20;
    other.contrast.current = 2;
    other.texture.current = 0;
    // A null record leaves the controls showing the earlier values, and showing values never
    // starts an analysis.
    panel->showValues(&other);
    panel->showValues(nullptr);
    EXPECT_EQ(countSlider()->value(), 77);
    EXPECT_EQ(widthSlider()->value(), 20);
    EXPECT_EQ(widthBox()->value(), 20);
    // Contrast 2 selects High, and texture 0 selects Fine.
    EXPECT_TRUE(button("EdgeDetectionOptions/Contrast/High")->isChecked());
    EXPECT_TRUE(button("EdgeDetectionOptions/Filtering/Fine")->isChecked());
    EXPECT_TRUE(analyses.empty());
}

TEST_F(EdgeDetectionOptionsTest, AResolutionChangeConvertsTheWidthThroughImagePixels)
{
    makePanel();
    struct Case
    {
        int imagePixels;
        int oldResolution;
        int newResolution;
        int shown;
        int imagePixelsAfter;
    };
    // The case 40 at an unchanged resolution lands at 32, the widest the slider shows. The case 3
    // at resolution 4 gives 3/4 = 0, which is shown as 1 and stored back as 1 × 4 = 4 image
    // pixels.
    const Case cases[] = {
        {5, 1, 2, 2, 4}, // 5 / 2 = 2, then the slider's move makes it 2 x 2
        {40, 1, 1, 32, 32},
        {3, 1, 4, 1, 4},
    };
    for (const Case &c : cases) {
        GmModel::instance().chooseResolution(1);
        edos().width.current = 17; // the slider starts elsewhere, so it moves
        panel->showValues(&edos());
        edos().widthInImageCoords = c.imagePixels;
        GmModel::instance().chooseResolution(unsigned(c.newResolution) * GmModel::maxWorkingPixels);
        ASSERT_EQ(GmModel::instance().workingResolution(), c.newResolution);
        // The slot is called directly with the old and new resolution instead of waiting on the
        // model.
        panel->resolutionChangedSlot(c.oldResolution, c.newResolution);
        EXPECT_EQ(widthSlider()->value(), c.shown) << c.imagePixels;
        EXPECT_EQ(edos().width.current, c.shown) << c.imagePixels;
        EXPECT_EQ(edos().widthInImageCoords, c.imagePixelsAfter) << c.imagePixels;
    }
    EXPECT_TRUE(analyses.empty());
}

TEST_F(EdgeDetectionOptionsTest, AWidthNotYetInImagePixelsComesFromTheAppliedWidth)
{
    makePanel();
    struct Case
    {
        int imagePixels; // not set by the panel yet
        int applied;
        int oldResolution;
        int newResolution;
        int shown;
        int imagePixelsAfter;
    };
    const Case cases[] = {
        {-1, 5, 4, 2, 10, 20}, // 5 x 4 image pixels
        {0, 5, 4, 2, 10, 20},
        {-1, 2, 2, 4, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.imagePixels);
        GmModel::instance().chooseResolution(unsigned(c.oldResolution) * GmModel::maxWorkingPixels);
        ASSERT_EQ(GmModel::instance().workingResolution(), c.oldResolution);
        edos().width.applied = c.applied;
        edos().width.current = 17; // the slider starts elsewhere, so it moves
        panel->showValues(&edos());
        edos().widthInImageCoords = c.imagePixels;
        // The model announces the change to the panel.
        GmModel::instance().chooseResolution(unsigned(c.newResolution) * GmModel::maxWorkingPixels);
        ASSERT_EQ(GmModel::instance().workingResolution(), c.newResolution);
        // The stored image width comes from the slider's move, which is why the slider is first
        // shown at 17.
        EXPECT_EQ(widthSlider()->value(), c.shown);
        EXPECT_EQ(edos().width.current, c.shown);
        EXPECT_EQ(edos().widthInImageCoords, c.imagePixelsAfter);
    }
    EXPECT_TRUE(analyses.empty());
}

TEST_F(EdgeDetectionOptionsTest, MovingTheEdgeCountAnalysesWithTheNewTolerance)
{
    makePanel();
    // The test expects 100 % to reach the engine as a tolerance of 0.99; the setting session
    // further down expects 10 % to reach it as 0.09.
    countSlider()->setValue(100);
    EXPECT_EQ(countCaption(), QString("Number of Edges:    100 %"));
    ASSERT_EQ(analyses.size(), 1u);
    EXPECT_NEAR(analyses[0].tolerance, 0.99f, 1e-6);
    EXPECT_EQ(edos().sensitivity.applied, 100);
    // Before each analysis, saved takes the earlier applied value, so a failure can go back one
    // step.
    EXPECT_EQ(edos().sensitivity.saved, EDOs::initialSensitivity) << "remembered before";

    widthSlider()->setValue(12);
    ASSERT_EQ(analyses.size(), 2u);
    EXPECT_EQ(analyses[1].edgeWidth, 12);
    EXPECT_EQ(edos().widthInImageCoords, 12);
}

TEST_F(EdgeDetectionOptionsTest, EachAnalysisRemembersTheValuesOfTheOneBeforeForAFailure)
{
    makePanel();
    const struct
    {
        int count;
        int savedSensitivity;
    } moves[] = {{100, EDOs::initialSensitivity}, {80, 100}, {60, 80}};
    for (const auto &move : moves) {
        countSlider()->setValue(move.count);
        EXPECT_EQ(edos().sensitivity.applied, move.count);
        EXPECT_EQ(edos().sensitivity.saved, move.savedSensitivity) << move.count;
    }
    ASSERT_EQ(analyses.size(), 3u);
    // A failed analysis puts back what the one before it was asked for.
    edos().restoreApplied();
    EXPECT_EQ(edos().sensitivity.applied, 80);
    EXPECT_EQ(edos().sensitivity.current, 60);
}

TEST_F(EdgeDetectionOptionsTest, HiddenChoicesSetTheirValueWithoutAnalysing)
{
    ModelImage image;
    makePanel();
    // Even with an image open, the choices only change the current value and start no analysis.
    button("EdgeDetectionOptions/Contrast/Low")->click();
    EXPECT_EQ(edos().contrast.current, 0);
    button("EdgeDetectionOptions/Filtering/Coarse")->click();
    EXPECT_EQ(edos().texture.current, 2);
    EXPECT_EQ(edos().texture.applied, EDOs::initialTexture);
    EXPECT_TRUE(analyses.empty());
}

TEST_F(EdgeDetectionOptionsTest, AfterTheImageClosesTheSlidersOnlyMoveTheCaption)
{
    makePanel();
    {
        ModelImage image;
    }
    // Once the image is gone, the panel is detached, so slider moves change the caption and
    // nothing in the record.
    countSlider()->setValue(90);
    widthSlider()->setValue(30);
    EXPECT_EQ(countCaption(), QString("Number of Edges:    90 %"));
    EXPECT_EQ(edos().sensitivity.current, EDOs::initialSensitivity);
    EXPECT_EQ(edos().width.current, EDOs::initialWidth);
    EXPECT_TRUE(analyses.empty());

    // A session start attaches again and runs the image's first analysis.
    emit GmModel::instance().sessionHasBegun();
    ASSERT_EQ(analyses.size(), 1u);
    EXPECT_EQ(countSlider()->value(), EDOs::initialSensitivity);
}

TEST_F(EdgeDetectionOptionsTest, WithPersistOptionsOffTheStoreKeepsItsValues)
{
    // With persistence off, the stored 70 is neither shown nor overwritten, and the keys that were
    // never stored stay absent.
    TemporarySettings::store("EdgeDetectionOptions/NumberofEdges", 70);
    makePanel();
    EXPECT_EQ(countSlider()->value(), EDOs::initialSensitivity) << "the image's settings";
    countSlider()->setValue(33);
    destroyPanel();
    EXPECT_EQ(TemporarySettings::stored("EdgeDetectionOptions/NumberofEdges").toInt(), 70);
    EXPECT_FALSE(TemporarySettings::stored("EdgeDetectionOptions/EdgeWidthThreshold").isValid());
    EXPECT_FALSE(TemporarySettings::stored("EdgeDetectionOptions/Contrast/High").isValid());
}

TEST_F(EdgeDetectionOptionsTest, WithPersistOptionsOnTheControlsSeedTheImageAndAreSaved)
{
    shell.persist = true;
    makePanel();
    // With persistence on and an empty store, the controls' defaults, 10 % and 8 px with Medium
    // contrast and Medium filtering, are written into the record before any analysis.
    EXPECT_EQ(edos().sensitivity.current, 10);
    EXPECT_EQ(edos().width.current, 8);
    EXPECT_EQ(edos().contrast.current, 1);
    EXPECT_EQ(edos().texture.current, 1);
    EXPECT_TRUE(analyses.empty());
    // The engine's suggestion becomes only the defaults (the model's session start).
    emit GmModel::instance().sessionHasBegun();
    ASSERT_EQ(analyses.size(), 1u);
    EXPECT_NEAR(analyses[0].tolerance, 0.09f, 1e-6);
    EXPECT_EQ(analyses[0].edgeWidth, 8);
    EXPECT_EQ(analyses[0].edgeContrast, 1);
    EXPECT_EQ(analyses[0].textureFilter, 1);
    destroyPanel();
    EXPECT_EQ(TemporarySettings::stored("EdgeDetectionOptions/NumberofEdges").toInt(), 10);
    EXPECT_EQ(TemporarySettings::stored("EdgeDetectionOptions/EdgeWidthThreshold").toInt(), 8);
    EXPECT_TRUE(TemporarySettings::stored("EdgeDetectionOptions/Filtering/Medium").toBool());
}

TEST_F(EdgeDetectionOptionsTest, RowsDestroyedFirstAreLeftAlone)
{
    shell.persist = true;
    makePanel();
    // Deleting the pane first removes the rows, so the panel reports no sensitivity group.
    pane.reset();
    EXPECT_EQ(panel->sensitivityGroup(), nullptr);
    {
        ModelImage image;
    }
    emit GmModel::instance().sessionHasBegun();
    // Without its rows the panel still runs the session's first analysis, once.
    EXPECT_EQ(analyses.size(), 1u);
    panel.reset();
    // The sliders saved themselves when they went with the pane; the hidden choices with the
    // panel.
    EXPECT_EQ(TemporarySettings::stored("EdgeDetectionOptions/NumberofEdges").toInt(), 10);
    EXPECT_TRUE(TemporarySettings::stored("EdgeDetectionOptions/Contrast/Medium").toBool());
}

} // namespace
