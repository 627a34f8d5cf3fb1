#pragma once

#include <QObject>
#include <QStringList>

class CvSourceImage;
class QWidget;

/// Opens images into the document model and saves the final picture: the one place where the
/// main window's Open, Close, Save and Save As actions, the recent-files menu, files dropped on
/// the canvas, the application's file-open requests and the start-up images end.
///
/// Settings (group "FileHandling"): "RecentFiles", most recent first, at most five canonical
/// paths with native separators, written whenever an opened image enters the list; and
/// "LastImageDir", the folder of the last image opened or picture saved (the home folder when
/// absent).
///
/// Unsaved work: Open, Close, dropped files and recent files (through loadFile) ask the main
/// window's unsaved-changes question first; loadImage itself never asks. Saving never writes over
/// the source image: a chosen name that is the source file, by its absolute or its canonical path
/// (a link to it), is refused with a warning and the dialog opens again. The save dialog is the
/// toolkit's own, with the default suffix "jpg" added before its overwrite question, so an
/// existing photo.jpg is asked about whether the user typed "photo" or "photo.jpg".
///
/// One object (instance()), made and owned by the main window, whose status bar shows the opened
/// file's name. GUI thread only.
class FileHandler : public QObject
{
    Q_OBJECT

public:
    /// The most entries the recent-files list keeps.
    static constexpr int maxRecentFiles = 5;
    /// How long the status bar shows an opened file's name (milliseconds).
    static constexpr int openedMessageMilliseconds = 2000;

    /// Reads the recent-files list; `window` (the main window, may be null in tests) parents the
    /// dialogs and message boxes.
    explicit FileHandler(QWidget *window);
    ~FileHandler() override;

    /// The one file handler, or null.
    static FileHandler *instance();

    /// Installs images that were already read: `image` as the source image and `second` (or a
    /// copy of `image` when null) as the blend image. Closes the current document first. False,
    /// with the images not taken, when `image` is null or the model refuses it; the caller then
    /// still owns them.
    bool setImage(CvSourceImage *image, CvSourceImage *second = nullptr);

    QStringList recentFiles() const { return recent; }
    /// "LastImageDir" (the home folder when absent).
    QString lastImageDir() const;
    /// Stores the folder part of `path` as "LastImageDir".
    void rememberImageDir(const QString &path);
    /// Puts an existing file's canonical path first in the recent-files list (nothing when it is
    /// first already), keeps five, stores the list and announces it.
    void addRecentFile(const QString &path);

    /// The command queue's modification count at the last successful save (0 before any).
    int imageSaveCount() const { return savedModificationCount; }
    /// The file Save writes to; empty until a Save As, and after every image change.
    QString saveName() const { return currentSaveName; }

    /// The name Save As proposes for a source image: its folder, base name and "Voduzev".
    static QString proposedOutputName(const QString &sourcePath);
    /// Whether `chosen` names the source image `sourcePath` (same absolute path, or the same
    /// file after resolving links).
    static bool isSourceFile(const QString &chosen, const QString &sourcePath);

signals:
    void recentFilesChanged(const QStringList &files);

public slots:
    void fileOpenSlot();
    void fileCloseSlot();
    /// Saves to the save name; with none it behaves as Save As. Nothing without an image.
    void fileSaveSlot();
    void fileSaveAsSlot();
    void imageChangedSlot(const CvSourceImage *image);
    /// The unsaved-changes question, then (launch mode 0 only) loadImage.
    void loadFile(const QString &path);
    /// Reads `path` and installs it; an unreadable file leaves the document as it is.
    void loadImage(const QString &path);

private:
    bool confirmDiscard();
    bool save(const QString &fileName);
    QString openFilter() const;

    QWidget *window;
    QString currentSaveName;
    int savedModificationCount = 0;
    QStringList recent;
};
