/*
 * Tests CanvasPresetsFile::read, which turns an XML file of CanvasSize elements into a list of
 * Entry values. The fixture writes the given bytes to CanvasSizes.xml in a temporary folder and
 * reads that file back. One test checks which elements become entries and how their numbers are
 * parsed. The others check that a missing, unreadable, malformed, entity-expanding or deeply
 * nested file gives an empty list.
 */
#include "compose/CanvasPresetsFile.h"

#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class CanvasPresetsFileTest : public ::testing::Test
{
protected:
    QList<CanvasPresetsFile::Entry> readText(const QByteArray &contents)
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        return CanvasPresetsFile::read(path());
    }
    QString path() const { return folder.path() + "/CanvasSizes.xml"; }

    QTemporaryDir folder;
};

// Root names do not matter and shape is optional. "Three" lacks maxEdge and is dropped. A
// duplicate name makes a separate entry, and the nested "In" is not returned. " 12x" and
// 2147483648, which is above the int range, read as 0, while -3 is kept.
TEST_F(CanvasPresetsFileTest, ReadsCompleteEntriesInDocumentOrder)
{
    const auto entries = readText(R"(<?xml version="1.0"?>
        <anything>
          <CanvasSize name="One" maxEdge="800" maxFS="200" shape="Portrait"/>
          <CanvasSize name="Two" maxEdge=" 12x" maxFS="2147483648"/>
          <CanvasSize name="Three" maxFS="1"/>
          <CanvasSize name="One" maxEdge="-3" maxFS="7" shape="Square"><CanvasSize name="In" maxEdge="1" maxFS="1"/></CanvasSize>
        </anything>)");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, "One");
    EXPECT_EQ(entries[0].shape, "Portrait");
    EXPECT_EQ(entries[0].maxEdge, 800);
    EXPECT_EQ(entries[0].maxFS, 200);
    EXPECT_EQ(entries[1].name, "Two");
    EXPECT_TRUE(entries[1].shape.isEmpty());
    EXPECT_EQ(entries[1].maxEdge, 0);
    EXPECT_EQ(entries[1].maxFS, 0);
    EXPECT_EQ(entries[2].maxEdge, -3);
    EXPECT_EQ(entries[2].shape, "Square");
}

TEST_F(CanvasPresetsFileTest, MissingFileGivesNothing)
{
    EXPECT_TRUE(CanvasPresetsFile::read(path()).isEmpty());
}

TEST_F(CanvasPresetsFileTest, UnreadableFileGivesNothing)
{
    // A folder at the file's path cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_TRUE(CanvasPresetsFile::read(path()).isEmpty());
}

/// A presets file that must give no entries.
struct HostileCase
{
    const char *name;
    QByteArray content;
};
GLIM_CASE_NAME(HostileCase, name);

class HostilePresetsTest : public CanvasPresetsFileTest,
                           public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostilePresetsTest, GivesNoEntriesAndNeverCrashes)
{
    // A file with an error anywhere gives no entries at all, even when a complete CanvasSize comes
    // before the error.
    EXPECT_TRUE(readText(GetParam().content).isEmpty());
}

// Nesting depth of the deeply nested case.
constexpr int kNesting = 2000;

QByteArray deeplyNested()
{
    return QByteArray("<a>").repeated(kNesting)
        + "<CanvasSize name=\"x\" maxEdge=\"1\" maxFS=\"1\"/>"
        + QByteArray("</a>").repeated(kNesting);
}

QByteArray entityBomb()
{
    // Each of the entities e1 to e11 refers to the previous one ten times, so e11 would expand to
    // 10^11 copies of e0.
    QByteArray doctype = "<!DOCTYPE r [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 12; ++i)
        doctype += QByteArray("<!ENTITY e") + QByteArray::number(i) + " \""
            + QByteArray("&e").append(QByteArray::number(i - 1)).append(';').repeated(10) + "\">";
    return doctype + "]><r><CanvasSize name=\"&e11;\" maxEdge=\"1\" maxFS=\"1\"/></r>";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostilePresetsTest,
    ::testing::Values(
        HostileCase {"empty", QByteArray()}, HostileCase {"not XML", QByteArray("not xml at all")},
        HostileCase {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5)},
        HostileCase {"unclosed",
                     QByteArray("<CanvasSizes><CanvasSize name=\"A\" maxEdge=\"1\" maxFS=\"1\">")},
        HostileCase {"mismatched end tag",
                     QByteArray("<a><CanvasSize name=\"A\" maxEdge=\"1\" maxFS=\"1\"/></b>")},
        HostileCase {
            "duplicate attribute",
            QByteArray("<a><CanvasSize name=\"A\" name=\"B\" maxEdge=\"1\" maxFS=\"1\"/></a>")},
        HostileCase {"external entity",
                     QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<r><CanvasSize name=\"&x;\" maxEdge=\"1\" maxFS=\"1\"/></r>")},
        HostileCase {
            "second root element",
            QByteArray("<a><CanvasSize name=\"A\" maxEdge=\"1\" maxFS=\"1\"/></a><second/>")},
        HostileCase {"entity expansion", entityBomb()},
        HostileCase {"deeply nested", deeplyNested()}));

} // namespace
