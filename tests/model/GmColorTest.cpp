/*
 * Tests GmColor and the option colour table against a settings store that the fixture points at an
 * INI file in a temporary folder, cleared before and after each test. Persistent colours (third
 * argument 1) read their value from the "Colors" group when constructed and write it back when
 * destroyed. Unstored colours (third argument 0) do neither. When the store has no readable value,
 * the default colour is used.
 */
#include "model/GmColor.h"
#include "model/NamedColors.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

/// Points the application's settings store at an INI file in a temporary folder for the test.
class GmColorTest : public ::testing::Test
{
protected:
    // The format and path must be set before the organisation and application names, so that each
    // later default-constructed QSettings opens the INI file inside dir_ rather than the platform
    // store.
    void SetUp() override
    {
        // Stops the test before the settings path is pointed at a folder that does not exist.
        ASSERT_TRUE(dir_.isValid());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        QCoreApplication::setOrganizationName(QStringLiteral("GlimTest"));
        QCoreApplication::setApplicationName(QStringLiteral("GmColorTest"));
        QSettings().clear();
    }
    void TearDown() override
    {
        // Empties the store and restores the native format, so a later test in the same process
        // neither sees these values nor writes INI files.
        QSettings().clear();
        QSettings::setDefaultFormat(QSettings::NativeFormat);
    }

private:
    // Removed together with its INI file when the fixture is destroyed.
    QTemporaryDir dir_;
};

// Order matters: entry i of the list must match row i of the table, and each key also serves as
// the description. With an empty store, the current colour equals the default.
TEST_F(GmColorTest, OptionColorsFollowTheTableWithTheirDefaults)
{
    const struct
    {
        const char *key;
        QColor color;
    } expected[] = {{"Keep Mask", QColor(0, 255, 0)},
                    {"Delete Mask", QColor(255, 0, 0)},
                    {"Blend Mask", QColor(0, 0, 255)},
                    {"Patch Protection", QColor(255, 255, 255)},
                    {"Patch or Forced Edge", QColor(128, 128, 0)},
                    {"Active Patch or Forced Edge", QColor(255, 255, 0)},
                    {"Color Workspace Highlight", QColor(255, 255, 0)}};
    QObject owner;
    const QList<GmColor *> colors = namedcolors::createOptionColors(&owner);
    // Stops the test here if the count is wrong, so the loop never indexes past the end of the
    // list.
    ASSERT_EQ(colors.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colors[i]->keyName(), QString::fromLatin1(expected[i].key));
        EXPECT_EQ(colors[i]->description(), QString::fromLatin1(expected[i].key));
        EXPECT_EQ(colors[i]->color(), expected[i].color);
        EXPECT_EQ(colors[i]->defaultColor(), expected[i].color);
        EXPECT_EQ(colors[i]->persist(), GmColor::Persistent);
    }
}

// The inner block ends the colour's lifetime, so the read below sees only what destruction wrote.
// Construction alone must not write anything.
TEST_F(GmColorTest, EmptyStoreGivesTheDefaultAndDestructionStoresIt)
{
    {
        GmColor color(QStringLiteral("Delete Mask"), QStringLiteral("Delete Mask"), 1,
                      QColor(255, 0, 0));
        EXPECT_EQ(color.color(), QColor(255, 0, 0));
        EXPECT_FALSE(QSettings().contains(QStringLiteral("Colors/Delete Mask")));
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Colors"));
    EXPECT_EQ(settings.value(QStringLiteral("Delete Mask")).value<QColor>(), QColor(255, 0, 0));
}

// namedcolors::BlendMask indexes the list in table order. The stored teal replaces the current
// colour but leaves the default blue.
TEST_F(GmColorTest, StoredColorWinsOverTheDefault)
{
    QSettings().setValue(QStringLiteral("Colors/Blend Mask"), QColor(0, 128, 128));
    QObject owner;
    const QList<GmColor *> colors = namedcolors::createOptionColors(&owner);
    EXPECT_EQ(colors[namedcolors::BlendMask]->color(), QColor(0, 128, 128));
    EXPECT_EQ(colors[namedcolors::BlendMask]->defaultColor(), QColor(0, 0, 255));
}

// A string that does not convert to QColor is treated like a missing value.
TEST_F(GmColorTest, InvalidStoredValueFallsBackToTheDefault)
{
    QSettings().setValue(QStringLiteral("Colors/Keep Mask"), QStringLiteral("not a colour"));
    GmColor color(QStringLiteral("Keep Mask"), QString(), 1, QColor(0, 255, 0));
    EXPECT_EQ(color.color(), QColor(0, 255, 0));
}

// The pre-stored (1, 2, 3) must survive untouched: it is neither read into the colour nor
// overwritten by the colour's (9, 9, 9) when the colour is destroyed.
TEST_F(GmColorTest, NonPersistentColorNeitherReadsNorWrites)
{
    QSettings().setValue(QStringLiteral("Colors/Edge"), QColor(1, 2, 3));
    {
        GmColor color(QStringLiteral("Edge"), QString(), 0, QColor(9, 9, 9));
        EXPECT_EQ(color.color(), QColor(9, 9, 9));
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("Colors/Edge")).value<QColor>(), QColor(1, 2, 3));
    {
        GmColor unstored(QStringLiteral("Other"), QString(), 0, QColor(9, 9, 9));
    }
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Colors/Other")));
}

// Only an empty description falls back to the key name; a given description is kept as is.
TEST_F(GmColorTest, EmptyDescriptionBecomesTheKeyName)
{
    GmColor color(QStringLiteral("Patch Protection"), QString(), 0, Qt::white);
    EXPECT_EQ(color.description(), QStringLiteral("Patch Protection"));
    GmColor described(QStringLiteral("k"), QStringLiteral("Shown"), 0, Qt::white);
    EXPECT_EQ(described.description(), QStringLiteral("Shown"));
}

} // namespace
