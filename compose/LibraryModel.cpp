#include "compose/LibraryModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimerEvent>

namespace {

LibraryModel *theLibrary = nullptr;

/// The folder setFolder() named, with its trailing separator; empty for the one beside the
/// executable.
QString &replacedFolder()
{
    static QString folder;
    return folder;
}

/// Fires whenever the event loop has nothing else to do.
constexpr int kIdleInterval = 0;

/// Appends the absolute path of every file under `folder` to `files`, in the folder's default
/// listing order (by name, case ignored, folders and files mixed), a sub-folder's files at the
/// sub-folder's place. `openFolders` holds the canonical paths of the folders being scanned: a
/// link back to one of them would recurse without end, so such a folder is skipped.
void scanFolder(const QDir &folder, QSet<QString> &openFolders, QStringList &files)
{
    const QString canonical = folder.canonicalPath();
    if (canonical.isEmpty() || openFolders.contains(canonical))
        return;
    openFolders.insert(canonical);
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.isFile()) {
            files.append(entry.absoluteFilePath());
        } else if (entry.isDir() && entry.fileName() != QLatin1String(".")
                   && entry.fileName() != QLatin1String("..")) {
            scanFolder(QDir(entry.absoluteFilePath()), openFolders, files);
        }
    }
    openFolders.remove(canonical);
}

QString baseName(const QString &path)
{
    return QFileInfo(path).baseName();
}

} // namespace

LibraryModel *LibraryModel::instance()
{
    if (theLibrary == nullptr)
        theLibrary = new LibraryModel(folderPath());
    return theLibrary;
}

QString LibraryModel::folderPath()
{
    if (!replacedFolder().isEmpty())
        return replacedFolder();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/backgrounds/");
}

void LibraryModel::setFolder(const QString &folder)
{
    replacedFolder() = folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
        ? folder
        : folder + QLatin1Char('/');
}

LibraryModel::LibraryModel(const QString &folder) : placeholder(kThumbnailSide, kThumbnailSide)
{
    QSet<QString> openFolders;
    scanFolder(QDir(folder), openFolders, files);
    startTimer(kIdleInterval);
    placeholder.fill(Qt::white);
}

int LibraryModel::rowCount(const QModelIndex &) const
{
    return int(files.size());
}

QVariant LibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= files.size())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return baseName(files.at(row));
    case Qt::DecorationRole:
        return row < thumbnails.size() ? thumbnails.at(row) : placeholder;
    case Qt::UserRole:
        return files.at(row);
    default:
        return QVariant();
    }
}

QModelIndex LibraryModel::indexOf(const QString &path) const
{
    const auto row = files.indexOf(path);
    return row < 0 ? QModelIndex() : index(int(row));
}

void LibraryModel::timerEvent(QTimerEvent *event)
{
    if (thumbnails.size() >= files.size()) {
        killTimer(event->timerId());
        return;
    }
    const int row = int(thumbnails.size());
    thumbnails.append(
        QPixmap(files.at(row))
            .scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}
