#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>
#include <QStringList>

/// The background library: every file under a folder, one row each, with a thumbnail per file.
///
/// The folder is listed once, at construction (files added later are not seen). Thumbnails are
/// made afterwards in the idle time of the event loop, one file per zero-interval timer tick in
/// list order, each announced through dataChanged() for its row; until a file's turn has come the
/// row shows a white 85 x 85 placeholder. A thumbnail is the picture stretched to exactly
/// 85 x 85 pixels with fast scaling; a file that is not a readable picture gets a null one.
///
/// Roles of data(): display and tool tip give the file's base name (up to the first "."),
/// decoration the thumbnail (a QPixmap), user the file's absolute path.
///
/// The program's one library (the folder "backgrounds" beside the executable) comes from
/// instance(), which makes it on first use and keeps it to the end of the run. GUI thread only.
class LibraryModel : public QAbstractListModel
{
public:
    /// Side of the square thumbnails, in pixels.
    static constexpr int kThumbnailSide = 85;

    /// The program's library, made on first call (scanning the folder and starting the thumbnail
    /// timer); never deleted.
    static LibraryModel *instance();
    /// The library folder: the executable's folder followed by "/backgrounds/" (with the trailing
    /// separator), unless setFolder() named another.
    static QString folderPath();
    /// Makes folderPath() name `folder` instead (a trailing separator is added); an empty string
    /// restores the folder beside the executable. Call it before the first instance(), which
    /// lists the folder named at that time. Tests use this to give the library a folder of their
    /// own; production code never calls it.
    static void setFolder(const QString &folder);

    /// A library over `folder`: every file in it and, in their place in the listing, every file
    /// of its sub-folders. A missing folder gives an empty model.
    explicit LibraryModel(const QString &folder);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    /// The index of the first file whose absolute path equals `path` exactly, or an invalid one.
    QModelIndex indexOf(const QString &path) const;

protected:
    /// One thumbnail step; stops the timer once every file has its thumbnail.
    void timerEvent(QTimerEvent *event) override;

private:
    QStringList files;
    QList<QPixmap> thumbnails;
    QPixmap placeholder;
};
