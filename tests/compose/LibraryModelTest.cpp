/*
 * Tests LibraryModel on the picture tree that writeLibraryTree puts into a fresh temporary folder
 * for each test. They cover listing order and labels, which roles answer, placeholder thumbnails
 * replaced one row at a time, how symbolic links are followed, and the shared program library
 * whose folder LibraryFolderEnvironment sets.
 */
#include "LibraryFixtures.h"

#include "ComposeFixtures.h"
#include "compose/LibraryModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace composefixtures;

namespace {

class LibraryModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        writeLibraryTree(root());
    }

    QString root() const { return folder.path(); }

    // Returns one role's value for each row, as a string, in row order.
    static QStringList column(const LibraryModel &model, int role)
    {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values.append(model.data(model.index(row), role).toString());
        return values;
    }

    // The tree's pictures contain no white, so a white top-left pixel can only be the placeholder.
    // A null pixmap (a file that is not a picture) counts as finished.
    static bool allThumbnailsMade(const LibraryModel &model)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QPixmap shown = model.data(model.index(row), Qt::DecorationRole).value<QPixmap>();
            if (!shown.isNull() && shown.toImage().pixelColor(0, 0) == QColor(Qt::white))
                return false;
        }
        return true;
    }

    QTemporaryDir folder;
};

TEST_F(LibraryModelTest, ListsFilesByNameIgnoringCaseWithSubFoldersInPlace)
{
    const LibraryModel model(root());
    // A sorts before b because case is ignored, and c/x.jpg takes its place under the folder name
    // c. UserRole holds the full path, while the display and tooltip roles hold the bare label.
    EXPECT_EQ(column(model, Qt::UserRole),
              QStringList({root() + "/A.png", root() + "/b.jpg", root() + "/c/x.jpg"}));
    EXPECT_EQ(column(model, Qt::DisplayRole), QStringList({"A", "b", "x"}));
    EXPECT_EQ(column(model, Qt::ToolTipRole), QStringList({"A", "b", "x"}));
}

TEST_F(LibraryModelTest, LabelEndsAtTheFirstDot)
{
    // With two dots in the name, the label is "sunset", not "sunset.large".
    writePicture(root() + "/sunset.large.jpg", 10, 10, Qt::yellow);
    const LibraryModel model(root());
    const QModelIndex sunset = model.indexOf(root() + "/sunset.large.jpg");
    ASSERT_TRUE(sunset.isValid());
    EXPECT_EQ(model.data(sunset, Qt::DisplayRole).toString(), "sunset");
}

TEST_F(LibraryModelTest, EveryFileCountsWhateverItsContent)
{
    QFile notes(root() + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    LibraryModel model(root());
    // Three pictures plus notes.txt give four rows. Once every thumbnail is built, the text file
    // has a null decoration, not the placeholder.
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_TRUE(waitUntil([&] { return allThumbnailsMade(model); }));
    const QModelIndex text = model.indexOf(root() + "/notes.txt");
    EXPECT_EQ(model.data(text, Qt::DisplayRole).toString(), "notes");
    EXPECT_TRUE(model.data(text, Qt::DecorationRole).value<QPixmap>().isNull());
}

TEST_F(LibraryModelTest, MissingFolderGivesAnEmptyModel)
{
    const LibraryModel model(root() + "/nothing-here");
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(LibraryModelTest, OtherRolesAndRowsGiveNothing)
{
    const LibraryModel model(root());
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // The tree has three rows, so row 3 is past the end. The first indexOf shows that path lookup
    // is case-sensitive, since only A.png exists.
    EXPECT_FALSE(model.data(model.index(3), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.indexOf(root() + "/a.png").isValid());
    EXPECT_FALSE(model.indexOf(root() + "/").isValid());
}

TEST_F(LibraryModelTest, ThumbnailsComeOnePerIdleTickAsStretched85Squares)
{
    LibraryModel model(root());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QPixmap shown = model.data(model.index(row), Qt::DecorationRole).value<QPixmap>();
        EXPECT_EQ(shown.size(), QSize(85, 85));
        // Before any thumbnail is built, each row shows an 85 x 85 white placeholder.
        EXPECT_EQ(shown.toImage().pixelColor(42, 42), QColor(Qt::white)) << "row " << row;
    }
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 3; }));
    for (int row = 0; row < 3; ++row) {
        // Each dataChanged covers exactly one row, and the rows arrive in order 0, 1, 2.
        EXPECT_EQ(changed.at(row).at(0).toModelIndex().row(), row);
        EXPECT_EQ(changed.at(row).at(1).toModelIndex().row(), row);
    }
    // b.jpg is 400 x 100 and red: stretched, not letter-boxed to 85 x 21.
    const QImage wide = model.data(model.index(1), Qt::DecorationRole).value<QPixmap>().toImage();
    EXPECT_EQ(wide.size(), QSize(85, 85));
    // Rows 2 and 82 are red: a letter-boxed 85 x 21 thumbnail would cover only rows 32 to 52 or
    // so.
    EXPECT_GT(wide.pixelColor(42, 2).red(), 150);
    EXPECT_GT(wide.pixelColor(42, 82).red(), 150);
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 3) << "the timer stops once every file has its thumbnail";
}

TEST_F(LibraryModelTest, LinkBackToAnOpenFolderIsSkippedOtherLinksCount)
{
    // c/up points back at the root, which is already being scanned, so it is skipped. d points at
    // c, which is not an ancestor of d, so its picture is listed again as d/x.jpg.
    ASSERT_TRUE(QFile::link(root(), root() + "/c/up"));
    ASSERT_TRUE(QFile::link(root() + "/c", root() + "/d"));
    const LibraryModel model(root());
    EXPECT_EQ(column(model, Qt::UserRole),
              QStringList({root() + "/A.png", root() + "/b.jpg", root() + "/c/x.jpg",
                           root() + "/d/x.jpg"}));
}

TEST_F(LibraryModelTest, LinkedLibraryFolderItselfIsScanned)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString link = elsewhere.path() + "/backgrounds";
    ASSERT_TRUE(QFile::link(root(), link));
    // The trailing separator is kept on purpose, so the link itself is the folder that gets
    // opened.
    const LibraryModel model(link + "/");
    EXPECT_EQ(column(model, Qt::DisplayRole), QStringList({"A", "b", "x"}));
}

TEST_F(LibraryModelTest, ProgramLibraryListsTheFolderBesideTheExecutableUnlessAnotherIsNamed)
{
    // The suite names a temporary library (LibraryFolderEnvironment).
    const QString named = libraryEnvironment->folder();
    ASSERT_FALSE(named.isEmpty());
    // folderPath always ends with a separator, even though the environment's path does not.
    EXPECT_EQ(LibraryModel::folderPath(), named + "/");
    EXPECT_EQ(LibraryModel::instance(), LibraryModel::instance());
    EXPECT_EQ(column(*LibraryModel::instance(), Qt::UserRole),
              QStringList({named + "/A.png", named + "/b.jpg", named + "/c/x.jpg"}));

    LibraryModel::setFolder(QString());
    EXPECT_EQ(LibraryModel::folderPath(), QCoreApplication::applicationDirPath() + "/backgrounds/");
    // The temporary library is restored so that later tests that use the shared instance still see
    // it.
    LibraryModel::setFolder(named);
    EXPECT_EQ(LibraryModel::folderPath(), named + "/");
}

} // namespace
