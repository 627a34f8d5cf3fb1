/*
 * Opens images into the document model and saves the final picture, with recent files and the last
 * image folder kept in QSettings. Open, Close and loadFile first ask the main window about unsaved
 * changes; loadImage then reads a CvSourceImage, and setImage closes the current document and
 * hands the image to GmModel. Save writes through GlimObject to currentSaveName, which Save As
 * sets and every model image change clears, so the next Save after an image change goes through
 * Save As. A file-scope pointer holds the last constructed handler for instance().
 */
#include "app/FileHandler.h"

#include "app/CvApp.h"
#include "app/CvMainWindow.h"
#include "compose/GlimObject.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>

#include <memory>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so destroying an older handler never clears a newer one's registration.
FileHandler *theHandler = nullptr;

const QString recentFilesKey = QStringLiteral("FileHandling/RecentFiles");
const QString lastImageDirKey = QStringLiteral("FileHandling/LastImageDir");
const QString outputSuffix = QStringLiteral("jpg");

int currentModificationCount()
{
    NymaskThread *queue = NymaskThread::instance();
    // With no queue the count is 0, the same value savedModificationCount starts with.
    return queue ? queue->modificationCount() : 0;
}

/// The extension a dialog filter such as "JPEG (*.jpg)" names: from its last '.' up to, not
/// including, its last character.
QString filterExtension(const QString &filter)
{
    // For "JPEG (*.jpg)" (12 characters), dot is 7 and mid(7, 4) gives ".jpg". A '.' in the last
    // position leaves nothing before the dropped character, so the result is empty.
    const int dot = filter.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || filter.size() - dot < 2)
        return QString();
    return filter.mid(dot, filter.size() - 1 - dot);
}

} // namespace

FileHandler::FileHandler(QWidget *window) : window(window)
{
    theHandler = this;
    // Any image change clears the save name, so Save cannot write one image's result under a name
    // chosen for another.
    connect(&GmModel::instance(), &GmModel::tellImageChanged, this, &FileHandler::imageChangedSlot);
    // Read once here; after this the list changes only through addRecentFile, which also writes it
    // back.
    recent = QSettings().value(recentFilesKey).toStringList();
}

FileHandler::~FileHandler()
{
    if (theHandler == this)
        theHandler = nullptr;
}

FileHandler *FileHandler::instance()
{
    return theHandler;
}

bool FileHandler::confirmDiscard()
{
    CvMainWindow *main = CvMainWindow::instance();
    // Without a main window there is no one to ask, so the discard counts as confirmed.
    return !main || main->confirmDiscardChanges(tr("Unsaved changes"));
}

QString FileHandler::openFilter() const
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.%1").arg(QString::fromLatin1(format)));
    // "*.tif *.tiff" are added after the reader's own formats, giving for example "Images (*.png
    // *.jpg *.tif *.tiff);;All files (*)".
    const QString names = patterns.join(QLatin1Char(' ')) + QStringLiteral(" *.tif *.tiff");
    return tr("Images (%1)").arg(names) + tr(";;All files (*)");
}

void FileHandler::fileOpenSlot()
{
    if (!confirmDiscard())
        return;
    const QString path
        = QFileDialog::getOpenFileName(window, tr("Open"), lastImageDir(), openFilter());
    if (!path.isEmpty())
        loadImage(path);
}

void FileHandler::fileCloseSlot()
{
    if (confirmDiscard())
        GmModel::instance().closeImage();
}

void FileHandler::loadFile(const QString &path)
{
    if (!confirmDiscard())
        return;
    CvApp *app = CvApp::instance();
    // Outside interactive mode the question is still asked, but nothing is loaded.
    if (!app || app->isInteractiveMode())
        loadImage(path);
}

void FileHandler::loadImage(const QString &path)
{
    auto image = std::make_unique<CvSourceImage>(path);
    // The unique_ptr deletes the image when it is invalid or setImage refuses it; ownership passes
    // only on success.
    if (image->isValid() && setImage(image.get()))
        image.release(); // the document's now
}

bool FileHandler::setImage(CvSourceImage *image, CvSourceImage *second)
{
    if (!image)
        return false;
    // The folder and the status message are updated before the model decides, so they also change
    // for an image the model then refuses.
    rememberImageDir(image->fileName());
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->statusBar()->showMessage(image->fileName(), openedMessageMilliseconds);
    GmModel &model = GmModel::instance();
    // The current document is closed before the new image is offered, so a refusal leaves no
    // document open.
    model.closeImage();
    if (!model.setSourceImage(image, second, 1))
        return false;
    // Only an image the model accepted enters the recent list.
    addRecentFile(image->fileName());
    return true;
}

QString FileHandler::lastImageDir() const
{
    return QSettings().value(lastImageDirKey, QDir::homePath()).toString();
}

void FileHandler::rememberImageDir(const QString &path)
{
    QSettings().setValue(lastImageDirKey, QFileInfo(path).path());
}

void FileHandler::addRecentFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QString entry = QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath());
    // Re-opening the first entry changes nothing, so settings are not rewritten and no signal is
    // emitted. Otherwise, opening c in [a,b,c,d,e] gives [c,a,b,d,e], and opening a new f gives
    // [f,c,a,b,d,e], which is trimmed to [f,c,a,b,d].
    if (!recent.isEmpty() && recent.first() == entry)
        return;
    recent.removeAll(entry);
    recent.prepend(entry);
    while (recent.size() > maxRecentFiles)
        recent.removeLast();
    QSettings().setValue(recentFilesKey, recent);
    emit recentFilesChanged(recent);
}

void FileHandler::imageChangedSlot(const CvSourceImage *)
{
    currentSaveName.clear();
}

void FileHandler::fileSaveSlot()
{
    // Without a blend image there is nothing to save.
    if (!GmModel::instance().blendImage())
        return;
    if (currentSaveName.isEmpty()) {
        fileSaveAsSlot();
        return;
    }
    save(currentSaveName);
}

bool FileHandler::save(const QString &fileName)
{
    if (!GlimObject::instance()->saveFinalImage(fileName))
        return false;
    // Recorded only after a successful write, so imageSaveCount still reflects the previous save
    // when this one fails.
    savedModificationCount = currentModificationCount();
    return true;
}

QString FileHandler::proposedOutputName(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    // Example: a source "/pics/photo.raw.png" proposes "/pics/photo.raw" followed by the
    // application's output suffix, since completeBaseName keeps every part but the last.
    return QStringLiteral("%1/%2%3").arg(source.absolutePath(), source.completeBaseName(),
                                         CvApp::outputNameSuffix());
}

bool FileHandler::isSourceFile(const QString &chosen, const QString &sourcePath)
{
    const QFileInfo target(chosen);
    const QFileInfo source(sourcePath);
    // The absolute-path test also catches a file that does not exist yet. The canonical test
    // resolves links, but canonicalFilePath is empty for a missing file, hence the empty check.
    if (target.absoluteFilePath() == source.absoluteFilePath())
        return true;
    const QString canonicalTarget = target.canonicalFilePath();
    return !canonicalTarget.isEmpty() && canonicalTarget == source.canonicalFilePath();
}

void FileHandler::fileSaveAsSlot()
{
    const CvSourceImage *source = GmModel::instance().sourceImage();
    if (!source)
        return;
    const QString proposed = proposedOutputName(source->fileName());
    // Loops only after a refusal; each pass reopens the dialog on the same proposed name.
    for (;;) {
        QFileDialog dialog(window, tr("Save As"), proposed, CvApp::outputFileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The toolkit's own dialog adds the suffix before it asks about an existing file, so the
        // overwrite question names the file that will be written.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDefaultSuffix(outputSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        QString chosen = dialog.selectedFiles().first();
        if (chosen.isEmpty())
            return;
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += filterExtension(dialog.selectedNameFilter());
        if (isSourceFile(chosen, source->fileName())) {
            QMessageBox::warning(window, tr("Save As"),
                                 tr("You can not save the generated file over the original file"));
            continue;
        }
        // The folder and the save name are set before writing and are kept even if the write
        // fails.
        rememberImageDir(chosen);
        currentSaveName = chosen;
        save(chosen);
        return;
    }
}
