#pragma once

// Library folders for the background library tests: a small tree of pictures, written into a
// temporary folder of a test's own or into the program's library, which the suite moves to a
// temporary folder before any test runs (nothing depends on a folder beside the test executable).

#include "compose/LibraryModel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace composefixtures {

/// Writes a `width` x `height` picture of one colour to `path` in the format its suffix names,
/// unless the file exists already. The file appears whole or not at all.
inline void writePicture(const QString &path, int width, int height, QColor colour)
{
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&file, QFileInfo(path).suffix().toUpper().toLatin1().constData()));
    ASSERT_TRUE(file.commit());
}

/// The library tree: b.jpg (400 x 100), A.png (30 x 60) and the sub-folder c with x.jpg
/// (50 x 50), so that the listing is A.png, b.jpg, c/x.jpg.
inline void writeLibraryTree(const QString &folder)
{
    writePicture(folder + QStringLiteral("/b.jpg"), 400, 100, QColor(200, 40, 40));
    writePicture(folder + QStringLiteral("/A.png"), 30, 60, QColor(40, 200, 40));
    writePicture(folder + QStringLiteral("/c/x.jpg"), 50, 50, QColor(40, 40, 200));
}

/// Gives the program's library a temporary folder of its own, filled with the library tree,
/// before the first test asks for the library.
class LibraryFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        writeLibraryTree(folder_->path());
        LibraryModel::setFolder(folder_->path());
    }

    /// The temporary library folder, without a trailing separator.
    QString folder() const { return folder_ ? folder_->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

/// The suite's one library environment, registered by whichever test file includes this header.
inline LibraryFolderEnvironment *const libraryEnvironment = static_cast<LibraryFolderEnvironment *>(
    ::testing::AddGlobalTestEnvironment(new LibraryFolderEnvironment));

} // namespace composefixtures
