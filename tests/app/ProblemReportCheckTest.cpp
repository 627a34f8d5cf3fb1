/*
 * Tests checkProblemReports on a report folder inside a private cache: files are planted, the
 * check runs with its message boxes answered and recorded, and the folders are listed afterwards.
 * runCheck gathers each box as title|text, so the tests can check both.
 */
#include "app/ProblemReportCheck.h"
#include "app/ShellTestFolders.h"
#include "testsupport/ModalDialogs.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

void makeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds its own path, so it is never empty.
    file.write(path.toUtf8());
}

enum class Box { Expected, None };

/// Runs the check, pressing OK on the one box it shows when `box` is Expected; returns the title
/// and text of each box that came.
QStringList runCheck(Box box)
{
    ModalDialogs dialogs;
    if (box == Box::Expected)
        dialogs.press(QMessageBox::Ok);
    checkProblemReports(nullptr);
    QStringList texts;
    for (const ModalDialogs::Seen &seen : dialogs.seen())
        texts << seen.title + "|" + seen.text;
    return texts;
}

class ProblemReportCheckTest : public ::testing::Test
{
protected:
    ShellTestFolders folders;
    QString reports = folders.cache() + "/Corvel3";
};

TEST_F(ProblemReportCheckTest, KeepsTheFirstReportWithItsCompanionAndDeletesTheOthers)
{
    ASSERT_TRUE(QDir().mkpath(reports + "/Event"));
    makeFile(reports + "/Event/stale.dmp");
    for (const char *name : {"a.dmp", "b.dmp", "c.dmp", "a.txt", "b.txt"})
        makeFile(reports + "/" + name);
    // Unsorted, to follow directory order; the first entry of this listing is the report the test
    // expects to be kept.
    const QStringList listed = QDir(reports).entryList(
        {"*.dmp"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    ASSERT_EQ(listed.size(), 3);
    const QString first = listed.first();
    // The companion shares the report's one-letter stem: b.dmp gives b.txt.
    const QString firstCompanion = first.left(1) + ".txt";

    const QStringList boxes = runCheck(Box::Expected);

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Problem Reports Detected|"));
    EXPECT_TRUE(boxes[0].contains(reports + "/Event"));
    EXPECT_TRUE(boxes[0].contains("Glim! It recently shutdown unexpectedly."));
    EXPECT_TRUE(boxes[0].contains("problems@glimit.invalid"));

    QStringList event = QDir(reports + "/Event").entryList(QDir::Files, QDir::Name);
    QStringList expectedEvent {first, firstCompanion};
    // When the kept report is c.dmp there is no c.txt, so Event must hold only c.dmp; stale.dmp
    // must be gone either way.
    expectedEvent.removeAll("c.txt");
    expectedEvent.sort();
    EXPECT_EQ(event, expectedEvent);
    QStringList left = QDir(reports).entryList(QDir::Files, QDir::Name);
    QStringList expectedLeft {"a.txt", "b.txt"};
    // With b.dmp kept, for example, only a.txt stays here, and all three .dmp files have left the
    // folder.
    expectedLeft.removeAll(firstCompanion);
    EXPECT_EQ(left, expectedLeft);
}

TEST_F(ProblemReportCheckTest, NoReportsNoBoxNoChange)
{
    EXPECT_TRUE(runCheck(Box::None).isEmpty());
    // Without any report the check must not create the folder.
    EXPECT_FALSE(QDir(reports).exists());
    ASSERT_TRUE(QDir().mkpath(reports));
    makeFile(reports + "/a.txt");
    EXPECT_TRUE(runCheck(Box::None).isEmpty());
    EXPECT_EQ(QDir(reports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"a.txt"});
}

TEST_F(ProblemReportCheckTest, WithoutAnEventFolderNothingIsLostAndTheBoxNamesTheReportFolder)
{
    ASSERT_TRUE(QDir().mkpath(reports));
    makeFile(reports + "/Event"); // a file where the folder should be
    makeFile(reports + "/a.dmp");
    makeFile(reports + "/b.dmp");
    const QStringList boxes = runCheck(Box::Expected);
    ASSERT_EQ(boxes.size(), 1);
    // The report folder's path directly followed by the closing font tag: the box names that
    // folder, not an Event path.
    EXPECT_TRUE(boxes[0].contains(reports + "</font>"));
    EXPECT_EQ(QDir(reports).entryList(QDir::Files, QDir::Name),
              (QStringList {"Event", "a.dmp", "b.dmp"}));
}

} // namespace
