/*
 * Tests CvAppOptions against the settings store that ShellTestFolders provides. The cases cover
 * the defaults of an empty store, what a run writes back when the options object is destroyed, how
 * stored switch texts are read as booleans, and how a stored colour replaces a named default. Each
 * test builds its own options object, which is the registered instance only while it lives.
 */
#include "app/CvAppOptions.h"
#include "app/ShellTestFolders.h"
#include "model/GmColor.h"
#include "model/NamedColors.h"
#include "testsupport/CaseNames.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class CvAppOptionsTest : public ::testing::Test
{
protected:
    ShellTestFolders folders;
};

TEST_F(CvAppOptionsTest, EmptyStoreGivesTheDefaultsAndOneRunWritesThem)
{
    {
        // The inner scope ends this object's life before the store is read below.
        CvAppOptions options;
        EXPECT_EQ(CvAppOptions::instance(), &options);
        EXPECT_FALSE(options.persistOptions());
        EXPECT_TRUE(options.useTabletPressure());
        ASSERT_EQ(options.colors().size(), 7);
        // Every entry of the named colour table must appear in the same order, with its key name
        // and default colour.
        for (int index = 0; index < namedcolors::count; ++index) {
            EXPECT_EQ(options.colors()[index]->keyName(),
                      QString::fromLatin1(namedcolors::table[index].keyName));
            EXPECT_EQ(options.colors()[index]->color(),
                      QColor(namedcolors::table[index].defaultColor));
        }
        EXPECT_EQ(options.colors()[namedcolors::PatchOrForcedEdge]->color(), QColor(128, 128, 0));
    }
    // The store is read only after the object's scope has closed, so these values are the ones
    // written when it was destroyed.
    EXPECT_EQ(CvAppOptions::instance(), nullptr);
    QSettings settings;
    EXPECT_EQ(settings.value("Preferences/PersistOptions").toString(), "false");
    EXPECT_EQ(settings.value("Preferences/UseTabletPressure").toString(), "true");
    settings.beginGroup("Colors");
    // All seven named colours are written under the Colors group, including those still at their
    // defaults.
    EXPECT_EQ(settings.childKeys().size(), 7);
}

struct SwitchCase
{
    const char *name;
    const char *stored;
    bool read;
};
GLIM_CASE_NAME(SwitchCase, name);

class StoredSwitches : public CvAppOptionsTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(StoredSwitches, ReadAsBoolOrFalse)
{
    {
        QSettings settings;
        // Both switches get the same stored text, so one case checks both readers.
        settings.setValue("Preferences/PersistOptions", QString(GetParam().stored));
        settings.setValue("Preferences/UseTabletPressure", QString(GetParam().stored));
    }
    CvAppOptions options;
    EXPECT_EQ(options.persistOptions(), GetParam().read);
    EXPECT_EQ(options.useTabletPressure(), GetParam().read);
}

// Only "true", "TRUE" and "1" read as true; "0", any other word and the empty string read as
// false.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredSwitches,
    ::testing::Values(SwitchCase {"true", "true", true}, SwitchCase {"false", "false", false},
                      SwitchCase {"TRUE", "TRUE", true}, SwitchCase {"1", "1", true},
                      SwitchCase {"0", "0", false}, SwitchCase {"abc", "abc", false},
                      SwitchCase {"empty", "", false}));

TEST_F(CvAppOptionsTest, AStoredColourReplacesTheDefault)
{
    // The key is the colour's key name under the Colors group, here one with a space in it.
    QSettings().setValue("Colors/Delete Mask", QColor(10, 20, 30));
    CvAppOptions options;
    EXPECT_EQ(options.colors()[namedcolors::DeleteMask]->color(), QColor(10, 20, 30));
    EXPECT_EQ(options.color("Delete Mask")->color(), QColor(10, 20, 30));
    // An unknown key name gives a null pointer, not a default colour.
    EXPECT_EQ(options.color("No Such Colour"), nullptr);
}

} // namespace
