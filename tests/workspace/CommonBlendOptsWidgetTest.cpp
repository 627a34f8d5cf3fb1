/*
 * Tests for the blending options panel: a width combo with the steps None, Thin, Medium and Thick
 * (stored as 0, 0.15, 0.75 and 1.5) and a ratio slider of eight steps whose position p stores 1 −
 * p/8 in the model's blending record. Each test builds the panel against the one shared GmModel
 * record, moves a control or rewrites the record, then checks what is shown, what is stored, what
 * signals the model sent and what went into the settings store. The panel's two rows are moved
 * into a separate pane, so the order in which panel and pane are destroyed decides which of them
 * saves the rows' values.
 */
#include "workspace/CommonBlendOptsWidget.h"

#include "model/BlendingStuff.h"
#include "model/GmModel.h"

#include "testsupport/ShellServicesStub.h"
#include "workspace/ModelImage.h"
#include "workspace/TemporarySettings.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class CommonBlendOptsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GmModel is one instance shared by every test, so each test starts from Medium and from a
        // ratio of 0.2, which falls between slider steps and so shows the snapping.
        record().autoBlueWidthF_ = 0.75f;
        record().blendRatioF_ = 0.2f;
    }

    // The record the panel reads from and writes back into; tests compare it directly against what
    // the controls show.
    static BlendOptions &record() { return GmModel::instance().blendingStuff()->options; }

    /// A persistable panel as the Edge Blending Options tool makes it, with its rows in a pane.
    void makePanel()
    {
        panel = std::make_unique<CommonBlendOptsWidget>(PanelPersistence::Persistable);
        pane = std::make_unique<QWidget>();
        // Once reparented, the rows belong to the pane, so deleting the pane deletes the controls
        // even while the panel still lives.
        panel->blendWidthGroup()->setParent(pane.get());
        panel->blendRatioGroup()->setParent(pane.get());
    }
    /// Destroys the panel, then the pane, as the tool does.
    void destroyPanel()
    {
        panel.reset();
        pane.reset();
    }

    // Each row holds a single combo or slider, so a search by type is enough to find it.
    QComboBox *widthBox() const { return panel->blendWidthGroup()->findChild<QComboBox *>(); }
    QSlider *ratioSlider() const { return panel->blendRatioGroup()->findChild<QSlider *>(); }
    QString ratioCaption() const
    {
        // The ratio row may hold more than one label, so the caption is picked out by its fixed
        // prefix.
        for (QLabel *label : panel->blendRatioGroup()->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("Intelligent Blending:")))
                return label->text();
        }
        return QString();
    }

    TemporarySettings settings;
    ShellServicesStub shell;
    std::unique_ptr<CommonBlendOptsWidget> panel;
    std::unique_ptr<QWidget> pane;
};

TEST_F(CommonBlendOptsWidgetTest, ANewRecordShowsMediumAndOneToThreeAndSnapsTheRatio)
{
    // The spy exists before the panel does, so the announcement made while the panel is being
    // built is caught.
    QSignalSpy ratios(&GmModel::instance(), &GmModel::imageBlendRatioChanged);
    makePanel();
    EXPECT_EQ(widthBox()->currentText(), QString("Medium"));
    EXPECT_EQ(widthBox()->count(), 4);
    // 0.2 is 0.05 from position 6 (ratio 0.25) and 0.075 from position 7 (ratio 0.125), so the
    // slider lands on 6 and the record is rewritten to 0.25.
    EXPECT_EQ(ratioSlider()->value(), 6);
    EXPECT_EQ(ratioSlider()->maximum(), 8);
    EXPECT_EQ(ratioCaption(), QString("Intelligent Blending:    1:3"));
    EXPECT_FLOAT_EQ(record().blendRatioF_, 0.25f);
    ASSERT_FALSE(ratios.isEmpty());
    EXPECT_FLOAT_EQ(ratios.last().at(0).toFloat(), 0.25f);
    EXPECT_FALSE(panel->isEnabled()) << "no image yet";
}

TEST_F(CommonBlendOptsWidgetTest, RecordWidthsSnapToTheNearestStep)
{
    makePanel();
    struct Case
    {
        float width;
        const char *shown;
        float stored;
    };
    const Case cases[] = {
        {0.075f, "None", 0.0f}, // exactly halfway: the earlier step
        {1.0f, "Medium", 0.75f},
        {0.2f, "Thin", 0.15f},
        {7.0f, "Thick", 1.5f},
        {-1.0f, "None", 0.0f},
        // A width that is no number matches no step: "Medium", and the record is mended.
        {std::numeric_limits<float>::quiet_NaN(), "Medium", 0.75f},
    };
    for (const Case &c : cases) {
        record().autoBlueWidthF_ = c.width;
        panel->showValues(&record());
        EXPECT_EQ(widthBox()->currentText(), QString(c.shown)) << c.width;
        EXPECT_EQ(record().autoBlueWidthF_, c.stored) << c.width;
    }
    // Because NaN matches no step, showValues falls back to Medium and rewrites the record, as the
    // last case above shows.
    EXPECT_EQ(CommonBlendOptsWidget::closestWidthIndex(std::nanf("")), -1);
}

TEST_F(CommonBlendOptsWidgetTest, RecordRatiosLandOnTheNearestSliderPosition)
{
    makePanel();
    struct Case
    {
        float ratio;
        int position; // eight steps from 1 (all feather) down to 0 (all smart)
    };
    // The case 0.9375 sits exactly halfway between position 0 (ratio 1.0) and position 1 (ratio
    // 0.875), and it lands on 1. Ratios outside 0..1 are held at the nearer end.
    const Case cases[] = {
        {0.2f, 6},
        {0.3f, 6},
        {0.33f, 5},
        {0.5f, 4},
        {0.9375f, 1},
        {0.95f, 0},
        {0.0f, 8},
        {1.0f, 0},
        {1.5f, 0},
        {-0.5f, 8},
        {std::numeric_limits<float>::quiet_NaN(), 6}, // a new record's 0.2
    };
    for (const Case &c : cases) {
        record().blendRatioF_ = c.ratio;
        panel->showValues(&record());
        EXPECT_EQ(ratioSlider()->value(), c.position) << c.ratio;
        // The record is always rewritten to the ratio of the chosen step; for example, position 5
        // stores 1 − 5/8 = 0.375.
        EXPECT_FLOAT_EQ(record().blendRatioF_, 1.0f - c.position / 8.0f) << c.ratio;
    }
}

TEST_F(CommonBlendOptsWidgetTest, SliderEndsStoreAllFeatherAndAllSmart)
{
    makePanel();
    QSignalSpy ratios(&GmModel::instance(), &GmModel::imageBlendRatioChanged);
    // Each setValue changes the value, so each one stores a ratio and announces it once, which
    // gives the two signals counted below.
    ratioSlider()->setValue(0);
    EXPECT_FLOAT_EQ(record().blendRatioF_, 1.0f);
    EXPECT_EQ(ratioCaption(), QString("Intelligent Blending:    5:0"));
    ratioSlider()->setValue(8);
    EXPECT_FLOAT_EQ(record().blendRatioF_, 0.0f);
    EXPECT_EQ(ratioCaption(), QString("Intelligent Blending:    0:5"));
    ASSERT_EQ(ratios.size(), 2);
    EXPECT_FLOAT_EQ(ratios.at(0).at(0).toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(ratios.at(1).at(0).toFloat(), 0.0f);
}

TEST_F(CommonBlendOptsWidgetTest, ChoosingNoneStoresZeroAndAnnouncesNothing)
{
    makePanel();
    QSignalSpy ratios(&GmModel::instance(), &GmModel::imageBlendRatioChanged);
    QSignalSpy analyses(&GmModel::instance(), &GmModel::imageAnalysisHasBegun);
    // setCurrentIndex does not emit activated, because activated is the user-choice signal, so the
    // test sends it by hand to take the user's path.
    widthBox()->setCurrentIndex(0);
    emit widthBox()->activated(0);
    EXPECT_EQ(record().autoBlueWidthF_, 0.0f);
    EXPECT_TRUE(ratios.isEmpty());
    EXPECT_TRUE(analyses.isEmpty());
}

TEST_F(CommonBlendOptsWidgetTest, AnImageChangeEnablesThePanelAndShowsTheRecordAgain)
{
    makePanel();
    {
        record().autoBlueWidthF_ = 1.5f;
        // While a ModelImage exists the panel is enabled and shows the record again, so the 1.5
        // set just before it appears as Thick.
        ModelImage image;
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_EQ(widthBox()->currentText(), QString("Thick"));
    }
    EXPECT_FALSE(panel->isEnabled());
}

TEST_F(CommonBlendOptsWidgetTest, WithPersistOptionsOnNothingStoredSeedsTheRecordAndIsSaved)
{
    shell.persist = true;
    makePanel();
    // With persistence on and nothing stored, the controls' own defaults win and are written into
    // the record: Thin (0.15) and slider position 0 (ratio 1.0).
    EXPECT_EQ(widthBox()->currentText(), QString("Thin"));
    EXPECT_FLOAT_EQ(record().autoBlueWidthF_, 0.15f);
    EXPECT_FLOAT_EQ(record().blendRatioF_, 1.0f);
    ratioSlider()->setValue(3);
    destroyPanel();
    // The store keeps the combo's caption and the slider's position, not the floats from the
    // record.
    EXPECT_EQ(TemporarySettings::stored("BlendingOptions/BlendWidth").toString(), QString("Thin"));
    EXPECT_EQ(TemporarySettings::stored("BlendingOptions/IntelligentBlending").toInt(), 3);
}

TEST_F(CommonBlendOptsWidgetTest, WithPersistOptionsOffNothingIsWritten)
{
    TemporarySettings::store("BlendingOptions/BlendWidth", "Thick");
    makePanel();
    // With persistence off, the stored "Thick" is never read, and the slider move below is never
    // written.
    EXPECT_EQ(widthBox()->currentText(), QString("Medium")) << "the record, not the store";
    ratioSlider()->setValue(2);
    destroyPanel();
    EXPECT_EQ(TemporarySettings::stored("BlendingOptions/BlendWidth").toString(), QString("Thick"));
    EXPECT_FALSE(TemporarySettings::stored("BlendingOptions/IntelligentBlending").isValid());
}

TEST_F(CommonBlendOptsWidgetTest, AStoredTextMatchingNoCaptionLeavesNone)
{
    shell.persist = true;
    // The caption match is case-sensitive, so lowercase "thin" finds no item, and the combo stays
    // at index 0 and stores 0.
    TemporarySettings::store("BlendingOptions/BlendWidth", "thin");
    makePanel();
    EXPECT_EQ(widthBox()->currentText(), QString("None"));
    EXPECT_EQ(record().autoBlueWidthF_, 0.0f);
}

TEST_F(CommonBlendOptsWidgetTest, RowsDestroyedFirstAreLeftAlone)
{
    shell.persist = true;
    makePanel();
    // Deleting the pane first takes the rows with it, and the panel then reports no width group.
    pane.reset();
    EXPECT_EQ(panel->blendWidthGroup(), nullptr);
    record().autoBlueWidthF_ = 0.15f;
    record().blendRatioF_ = 0.5f;
    {
        ModelImage image; // shows the record without controls
    }
    // With no controls left, showing the record snaps nothing, so both values stay as they were
    // set.
    EXPECT_EQ(record().autoBlueWidthF_, 0.15f);
    EXPECT_FLOAT_EQ(record().blendRatioF_, 0.5f);
    panel.reset();
    // The controls saved themselves when they went with the pane.
    EXPECT_EQ(TemporarySettings::stored("BlendingOptions/BlendWidth").toString(), QString("Thin"));
}

} // namespace
