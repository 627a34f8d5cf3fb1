/*
 * Tests the persistent widgets: slider, combo box, radio button, spin box and check box. Each one
 * takes its starting value from QSettings under a key built from its group and label. When saving
 * is on, it writes its current value back only when destroyed. The fixture's TemporarySettings
 * keeps these keys out of real settings.
 */
#include "workspace/PersistentWidget.h"

#include "workspace/TemporarySettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PersistentWidgetTest : public ::testing::Test
{
protected:
    TemporarySettings settings;
};

struct KeyCase
{
    const char *group;
    const char *label;
    const char *key;
};

// Blanks and hyphens are dropped from both group and label while slashes stay: "Tool
// Options/Com-mon" plus "Anti-alias Size" gives "ToolOptions/Common/AntialiasSize". The key also
// becomes the object name.
TEST_F(PersistentWidgetTest, KeyDropsBlanksAndHyphensEverywhereAndNamesTheWidget)
{
    const KeyCase cases[] = {
        {"EdgeDetectionOptions", "Number of Edges", "EdgeDetectionOptions/NumberofEdges"},
        {"EdgeDetectionOptions", "Edge Width Threshold", "EdgeDetectionOptions/EdgeWidthThreshold"},
        {"ViewOptions", "Opacity", "ViewOptions/Opacity"},
        {"Tool Options/Com-mon", "Anti-alias Size", "ToolOptions/Common/AntialiasSize"},
    };
    for (const KeyCase &c : cases) {
        PersistentSlider slider(c.label, c.group, 3, true);
        EXPECT_EQ(slider.objectName(), QString(c.key)) << c.label;
    }
}

TEST_F(PersistentWidgetTest, DefaultsApplyWhenNothingIsStored)
{
    PersistentSlider width("Edge Width Threshold", "EdgeDetectionOptions", 8, false);
    EXPECT_EQ(width.value(), 8);

    // With nothing stored, the combo box's default text becomes its single item and the current
    // one.
    PersistentComboBox blend("Blend Width", "BlendingOptions", "Thin", false);
    ASSERT_EQ(blend.count(), 1);
    EXPECT_EQ(blend.currentText(), QString("Thin"));
    EXPECT_EQ(blend.currentIndex(), 0);

    PersistentRadioButton medium("Medium", "EdgeDetectionOptions/Contrast", true, false);
    EXPECT_TRUE(medium.isChecked());
    EXPECT_EQ(medium.text(), QString("Medium"));
}

TEST_F(PersistentWidgetTest, StoredValueSurvivesConstructionAndTheOwnerRangeClampsIt)
{
    TemporarySettings::store("ToolOptions/Common/Size", 500);
    // A stored 500 is taken even before any range is set: minimum and maximum both sit at 500
    // until the owner's setRange clamps the value to 400.
    PersistentSpinBox size("Size", "ToolOptions/Common", 0, true);
    EXPECT_EQ(size.value(), 500);
    EXPECT_EQ(size.minimum(), 500);
    EXPECT_EQ(size.maximum(), 500);
    size.setRange(1, 400);
    EXPECT_EQ(size.value(), 400);
}

TEST_F(PersistentWidgetTest, UnconvertibleStoredValuesGiveZero)
{
    // A stored value that cannot convert gives 0, not the default 10.
    TemporarySettings::store("EdgeDetectionOptions/NumberofEdges", "abc");
    PersistentSlider edges("Number of Edges", "EdgeDetectionOptions", 10, false);
    EXPECT_EQ(edges.value(), 0);
}

TEST_F(PersistentWidgetTest, CheckBoxReadsItsKeyAndWithoutSavingForgetsTheUsersChange)
{
    TemporarySettings::store("ViewOptions/ShowDeleteEdges", true);
    {
        // The last argument false means no write on destruction, so unchecking here is lost and
        // the stored true is read again.
        PersistentCheckBox box("Show Delete Edges", "ViewOptions", false, false);
        EXPECT_TRUE(box.isChecked());
        EXPECT_EQ(box.text(), QString("Show Delete Edges"));
        box.setChecked(false);
    }
    PersistentCheckBox again("Show Delete Edges", "ViewOptions", false, false);
    EXPECT_TRUE(again.isChecked());
}

TEST_F(PersistentWidgetTest, DestroyWritesTheCurrentValueOnceAndEditingWritesNothing)
{
    auto edges
        = std::make_unique<PersistentSlider>("Number of Edges", "EdgeDetectionOptions", 10, true);
    edges->setRange(1, 100);
    edges->setValue(42);
    // Editing writes nothing. The key stays absent until the widget is destroyed.
    EXPECT_FALSE(TemporarySettings::stored("EdgeDetectionOptions/NumberofEdges").isValid());
    edges.reset();
    EXPECT_EQ(TemporarySettings::stored("EdgeDetectionOptions/NumberofEdges").toInt(), 42);
}

TEST_F(PersistentWidgetTest, LateSaveOnDestroyDecidesTheWrite)
{
    struct Case
    {
        bool atConstruction;
        bool beforeDestruction;
    };
    // Only the saveOnDestroy value at destruction counts: saving switched on late writes, and
    // saving switched off late does not.
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case &c : cases) {
        // Each iteration clears the settings so the first case's write cannot satisfy the second.
        QSettings().clear();
        auto combo = std::make_unique<PersistentComboBox>("Blend Width", "BlendingOptions", "Thin",
                                                          c.atConstruction);
        combo->addItem("Thick");
        combo->setCurrentIndex(1);
        combo->saveOnDestroy = c.beforeDestruction;
        combo.reset();
        const QVariant stored = TemporarySettings::stored("BlendingOptions/BlendWidth");
        if (c.beforeDestruction) {
            EXPECT_EQ(stored.toString(), QString("Thick"));
        } else {
            EXPECT_FALSE(stored.isValid());
        }
    }
}

TEST_F(PersistentWidgetTest, RadioButtonAndSpinBoxWriteTheirTypes)
{
    {
        PersistentRadioButton high("High", "EdgeDetectionOptions/Contrast", false, true);
        high.setChecked(true);
        PersistentSpinBox strength("Strength", "ToolOptions/Common", 0, true);
        strength.setRange(0, 7);
        strength.setValue(5);
    }
    // Both widgets were destroyed at the closing brace. The radio button stores a bool under its
    // own label within the group, and the spin box stores an int.
    EXPECT_TRUE(TemporarySettings::stored("EdgeDetectionOptions/Contrast/High").toBool());
    EXPECT_EQ(TemporarySettings::stored("ToolOptions/Common/Strength").toInt(), 5);
}

} // namespace
