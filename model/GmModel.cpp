/*
 * Runs the cut-out model as a single instance that holds the source and blend images, the status
 * array, the auto-cut, and the blending and segmentation helpers. It sends engine work as commands
 * to the NymaskThread queue through submit. setSourceImage installs and checks the images, picks a
 * working resolution, queues the init command and opens a session. openSession waits for the queue
 * to empty before it queues the status image and session start. sessionBegun sets the segmentation
 * defaults and reconnects the auto-cut signals. closeImage ends the session and queues the finish
 * command.
 */
#include "model/GmModel.h"

#include "model/AutoCut.h"
#include "model/BlendingStuff.h"
#include "model/BrushSettings.h"
#include "model/CvSourceImage.h"
#include "model/GmStatusArray.h"
#include "model/NyCmdAutoFill.h"
#include "model/NyCmdBeginSession.h"
#include "model/NyCmdClearUndoRedo.h"
#include "model/NyCmdDeleteStatusImage.h"
#include "model/NyCmdDespeckleSelection.h"
#include "model/NyCmdEndSession.h"
#include "model/NyCmdFinish.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NyCmdInit.h"
#include "model/NyCmdNewStatusImage.h"
#include "model/NyCmdNumAvailableUndoRedo.h"
#include "model/NyCmdSelect.h"
#include "model/NymaskThread.h"
#include "model/Rectangle.h"
#include "model/Rounding.h"
#include "model/SegmentationStuff.h"
#include "model/ShellServices.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

// isUntouched is true only while neither of these user mark bits appears anywhere in the status
// array.
constexpr NyPixelStatus userMarks = NyStatusDelete | NyStatusBlend;

ImageRectF wholeRectOf(const CvSourceImage &image)
{
    return ImageRectF(0, 0, image.size().width(), image.size().height());
}

} // namespace

GmModel &GmModel::instance()
{
    // A function-local static is built on the first call, its initialisation is thread-safe, and
    // it is destroyed at program exit.
    static GmModel model;
    return model;
}

GmModel::GmModel()
    : statusArray_(new GmStatusArray), autoCut_(new AutoCut(this)),
      blendingStuff_(new BlendingStuff), segmentationStuff_(new SegmentationStuff(this))
{
    qRegisterMetaType<SegmentationStuff *>("SegmentationStuff");
    // Registers a factory that makes a fresh undo/redo count command for a given model; each call
    // returns a new command owned by the returned pointer.
    NymaskThread::setUndoQuery([](GmModel *model) -> std::unique_ptr<NymaskCommand> {
        return std::make_unique<NyCmdNumAvailableUndoRedo>(model);
    });
}

GmModel::~GmModel()
{
    // Drops the three connections before the members are deleted, so that no signal reaches this
    // model or its auto-cut during teardown.
    disconnect(statusCutoutConnection_);
    disconnect(blendRatioCutoutConnection_);
    disconnect(closureConnection_);
    delete segmentationStuff_;
    delete blendingStuff_;
    delete statusArray_;
    delete autoCut_;
    delete zoomRect_;
}

// Stores both pointers as given, with no checks and no signals; setSourceImage validates them
// afterwards.
void GmModel::installImages(CvSourceImage *source, CvSourceImage *blend)
{
    sourceImage_ = source;
    blendImage_ = blend;
}

// Doubles the resolution until pixelCount divided by it fits maxWorkingPixels. For example, a
// count three times the limit gives 1.5 times the limit at 2 and 0.75 times at 4, so the result is
// 4. The loop also stops at maxWorkingResolution even if the count still does not fit. The signal
// is emitted even when the value is unchanged.
void GmModel::chooseResolution(unsigned pixelCount)
{
    const int oldResolution = workingResolution_;
    int resolution = 1;
    if (pixelCount > maxWorkingPixels) {
        while (resolution < maxWorkingResolution) {
            resolution *= 2;
            if (pixelCount / unsigned(resolution) <= maxWorkingPixels)
                break;
        }
    }
    workingResolution_ = resolution;
    emit resolutionChanged(oldResolution, resolution);
}

// Both conversions use the current working resolution, so their results change after
// chooseResolution.
ImageRectF GmModel::workspaceToImage(const ImageRectF &rect) const
{
    return ImageRectF::workspaceToImage(rect, workingResolution_);
}

ImageRectF GmModel::imageToWorkspace(const ImageRectF &rect) const
{
    return ImageRectF::imageToWorkspace(rect, workingResolution_);
}

void GmModel::setStatusImage(NyImage *image)
{
    statusArray_->setStatusImage(image);
    const QImage &status = statusArray_->statusImage();
    // Receivers get a null pointer when the array holds no status image.
    emit statusImageChanged(status.isNull() ? nullptr : &status);
}

void GmModel::revertBlendImage()
{
    if (sourceImage_ == nullptr || blendImage_ == nullptr)
        return;
    blendImage_->copyPixelsFrom(*sourceImage_);
    emit outputImageChanged();
}

void GmModel::setZoomRect(const ImagePointF &anchor)
{
    // Clearing first repaints and deletes any previous outline; the model owns the new Rectangle
    // until clearZoomRect.
    clearZoomRect();
    zoomRect_ = new Rectangle(anchor);
}

void GmModel::clearZoomRect()
{
    if (zoomRect_ == nullptr)
        return;
    const ImageRectF area = zoomRect_->boundingRect();
    // A zero-width or zero-height rectangle is deleted without a repaint request.
    if (area.width > 0 && area.height > 0)
        emit rectDirty(area, DirtyOutline);
    delete zoomRect_;
    zoomRect_ = nullptr;
}

bool GmModel::isUntouched() const
{
    return (statusArray_->statusesPresent() & userMarks) == 0;
}

void GmModel::cleanMask(int statusMask)
{
    submit(new NyCmdDespeckleSelection(this, statusMask));
}

void GmModel::cleanLastSelection()
{
    cleanMask(0);
}

QAction *GmModel::autoFillPatchWithKeepAction()
{
    // Created on first use and parented to the application object. The destroyed connection resets
    // the pointer, so a call after the action is gone builds a new one.
    if (!patchKeepAction_) {
        patchKeepAction_
            = new QAction(tr("Auto-Fill Patch with &Keep"), QCoreApplication::instance());
        patchKeepAction_->setShortcut(QKeySequence(tr("Ctrl+Shift+K")));
        connect(patchKeepAction_, &QObject::destroyed, this, [this] { patchKeepAction_ = nullptr; });
    }
    return patchKeepAction_;
}

QAction *GmModel::autoFillPatchWithDeleteAction()
{
    if (!patchDeleteAction_) {
        patchDeleteAction_
            = new QAction(tr("Auto-Fill Patch with &Delete"), QCoreApplication::instance());
        patchDeleteAction_->setShortcut(QKeySequence(tr("Ctrl+Shift+D")));
        connect(patchDeleteAction_, &QObject::destroyed, this,
                [this] { patchDeleteAction_ = nullptr; });
    }
    return patchDeleteAction_;
}

void GmModel::autoFillImageSlot()
{
    submit(new NyCmdAutoFill(this, NyCmdAutoFill::FindOut, blendingStuff_->options.autoBlueWidthF_));
}

void GmModel::autoFillImageWithKeepSlot()
{
    submit(new NyCmdAutoFill(this, NyCmdAutoFill::DeleteMarked,
                             blendingStuff_->options.autoBlueWidthF_));
}

void GmModel::autoFillImageWithDeleteSlot()
{
    submit(new NyCmdAutoFill(this, NyCmdAutoFill::KeepMarked,
                             blendingStuff_->options.autoBlueWidthF_));
}

void GmModel::generateMaskSlot()
{
    submit(new NyCmdGenerateMask(this));
}

void GmModel::signalDirtyImageSlot()
{
    if (sourceImage_ != nullptr)
        emit rectDirty(wholeRectOf(*sourceImage_), DirtyExact);
}

void GmModel::signalDirtyOutputImageSlot()
{
    if (blendImage_ == nullptr)
        return;
    // The blend pixmap is marked stale before the dirty and changed signals are emitted.
    blendImage_->markPixmapStale();
    emit rectDirty(wholeRectOf(*blendImage_), DirtyExact);
    emit outputImageChanged();
}

void GmModel::addStroke(GmBrushing *stroke)
{
    // Duplicates are not checked here; removeStroke removes only the first occurrence.
    strokes_.append(stroke);
}

void GmModel::removeStroke(GmBrushing *stroke)
{
    strokes_.removeOne(stroke);
}

NyImage GmModel::workspacePixels() const
{
    if (sourceImage_ == nullptr)
        return NyImage {};
    const CvSourceImage::PixelView view = sourceImage_->workspaceView();
    // Describes the workspace view as 8-bit RGBA, using the view's own row stride.
    return NyImage {view.width, view.height, view.bytesPerRow, NyFormatRgba8, view.pixels};
}

NyImage GmModel::prepareWorkspacePixels()
{
    if (sourceImage_ == nullptr)
        return NyImage {};
    // The pixmap is refreshed and the workspace image created if missing before workspacePixels
    // reads the view.
    sourceImage_->refreshPixmap();
    if (sourceImage_->workspaceImage().isNull())
        sourceImage_->ensureWorkspaceImage();
    return workspacePixels();
}

void GmModel::submit(NymaskCommand *command, int mode)
{
    // The queue takes the command. Without a queue the command is deleted unrun, so a caller never
    // keeps ownership after submit.
    if (NymaskThread *queue = NymaskThread::instance())
        queue->submit(command, mode);
    else
        delete command;
}

namespace {

/// The shell's "PersistOptions"; false without a shell.
bool persistOptions()
{
    const ShellServices *shell = ShellServices::instance();
    return shell != nullptr && shell->persistOptions();
}

/// Launch mode 0 (and no shell at all) is interactive.
bool isInteractiveMode()
{
    const ShellServices *shell = ShellServices::instance();
    return shell == nullptr || shell->isInteractiveMode();
}

void setMainWindowEnabled(bool enabled)
{
    if (ShellServices *shell = ShellServices::instance())
        shell->setMainWindowEnabled(enabled);
}

/// The brush size an image starts with: a tenth of the working image's shorter side.
constexpr int brushSizeDivisor = 10;
/// Whole-image markings at session start: every class becomes keep.
constexpr unsigned char allClasses
    = NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend;

} // namespace

bool GmModel::setSourceImage(CvSourceImage *source, CvSourceImage *blend, int preservation)
{
    // The arguments are used only when no source is installed; otherwise the installed pair is
    // simply rechecked. A copy of the source stands in for a missing blend, and madeCopy destroys
    // that copy if the check below fails.
    std::unique_ptr<CvSourceImage> madeCopy;
    if (sourceImage_ == nullptr) {
        if (source == nullptr || !source->isValid())
            return false;
        if (blend == nullptr) {
            madeCopy = std::make_unique<CvSourceImage>(*source);
            blend = madeCopy.get();
        }
        installImages(source, blend);
    }
    if (!sourceImage_->isValid() || blendImage_ == nullptr || !blendImage_->isValid()) {
        forgetImages();
        return false;
    }
    madeCopy.release(); // installed: the model holds it like a supplied one
    sessionPreservation_ = preservation;
    // The resolution is chosen only when options do not persist. For a 4000 by 3000 image the
    // count is 12,000,000.
    if (!persistOptions())
        chooseResolution(unsigned(sourceImage_->size().width())
                         * unsigned(sourceImage_->size().height()));
    // The init command is queued before openSession queues the status image and session start
    // commands.
    submit(new NyCmdInit(this));
    segmentationStuff_->ownAnalysis = true;
    emit smegChanged();
    openSession();
    if (sourceImage_->workspaceImage().isNull())
        sourceImage_->ensureWorkspaceImage();
    const QSize working = sourceImage_->workspaceImage().size();
    // Integer division, so a 1200 by 800 workspace gives a brush size of 80.
    BrushSettings::setBrushSize(std::min(working.width(), working.height()) / brushSizeDivisor);
    emit outputImageChanged();
    return true;
}

// When the queue still has work, this turns off acceptance, disables the window, shows a wait
// cursor and reruns itself on closureComplete. On that rerun the queue is not accepting, so
// leaveQueueWait undoes the wait before the session starts.
void GmModel::openSession()
{
    NymaskThread *queue = NymaskThread::instance();
    if (queue != nullptr && queue->isAccepting()) {
        queue->setAccepting(false);
        if (queue->isBusy() || queue->queuedCount() > 0 || queue->isRunning()) {
            setMainWindowEnabled(false);
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            // Replacing the connection keeps at most one pending rerun.
            disconnect(closureConnection_);
            closureConnection_
                = connect(queue, &NymaskThread::closureComplete, this, &GmModel::openSession);
            return;
        }
    } else {
        leaveQueueWait();
    }
    if (queue != nullptr)
        queue->setAccepting(true);
    if (sourceImage_ == nullptr)
        return;
    sourceImage_->ensureWorkspaceImage();
    submit(new NyCmdNewStatusImage(this));
    submit(new NyCmdBeginSession(this));
    emit tellImageChanged(sourceImage_);
}

void GmModel::leaveQueueWait()
{
    // Acts only while a wait is pending, so each restoreOverrideCursor pairs with the
    // setOverrideCursor in openSession.
    if (!closureConnection_)
        return;
    disconnect(closureConnection_);
    closureConnection_ = QMetaObject::Connection();
    QGuiApplication::restoreOverrideCursor();
    setMainWindowEnabled(true);
    if (NymaskThread *queue = NymaskThread::instance())
        queue->setAccepting(true);
}

void GmModel::sessionBegun(float tolerance, int edgeWidth, int contrast, int texture)
{
    EDOs &edos = segmentationStuff_->edos;
    // The tolerance becomes a sensitivity: 0.35 gives 35 + 1, rounded to 36.
    const int suggested[]
        = {roundHalfUp(double(tolerance) * 100.0 + 1.0), edgeWidth, contrast, texture};
    GmValue<int> *values[] = {&edos.sensitivity, &edos.width, &edos.contrast, &edos.texture};
    // The suggestions always become the defaults, and they replace the current values only for
    // preservation 1 when options do not persist.
    const bool takeAsCurrent = sessionPreservation_ == 1 && !persistOptions();
    for (int i = 0; i < 4; ++i) {
        values[i]->defaultValue = suggested[i];
        if (takeAsCurrent)
            values[i]->current = suggested[i];
    }
    edos.applyAll();
    edos.rememberApplied();
    emit sessionHasBegun();
    // The old connections are dropped first, so repeated sessions do not stack duplicate cut-out
    // triggers.
    disconnect(statusCutoutConnection_);
    disconnect(blendRatioCutoutConnection_);
    statusCutoutConnection_ = connect(statusArray_, &GmStatusArray::statusChanged, autoCut_,
                                      &AutoCut::cutoutNeededSlot);
    blendRatioCutoutConnection_
        = connect(this, &GmModel::imageBlendRatioChanged, autoCut_, &AutoCut::cutoutNeededSlot);
    // Marks every class as keep for the whole image; this command cannot be cancelled, and the
    // undo/redo clear is queued after it.
    submit(new NyCmdSelect(this, allClasses, NyStatusKeep), NymaskThread::NotCancellable);
    submit(new NyCmdClearUndoRedo(this));
}

void GmModel::closeSession(CvSourceImage *first, CvSourceImage *second)
{
    disconnect(statusCutoutConnection_);
    disconnect(blendRatioCutoutConnection_);
    leaveQueueWait();
    // The generation count and the cancel happen before the sessions are taken, so queued work
    // from the closing session is cancelled first.
    ++sessionGeneration_;
    if (NymaskThread *queue = NymaskThread::instance())
        queue->cancelCommandsSlot();
    NySession *session = nullptr;
    NySession *analysisSession = nullptr;
    if (segmentationStuff_->session != nullptr) {
        // The model's sessions pass to the end command, which is queued only if it has a session
        // or an image to take.
        segmentationStuff_->takeSessions(&session, &analysisSession);
        signalDirtyImageSlot();
    }
    if (session != nullptr || first != nullptr || second != nullptr)
        submit(new NyCmdEndSession(this, session, analysisSession, first, second));
    // The status image delete is queued only while the engine holds a status image.
    if (statusArray_->engineStatusImage() != nullptr)
        submit(new NyCmdDeleteStatusImage(this));
}

bool GmModel::closeImage()
{
    if (sourceImage_ == nullptr)
        return true;
    leaveQueueWait();
    // Outside interactive mode the session ends without the images, which stay installed.
    if (isInteractiveMode()) {
        // The images are forgotten only after the session's close, whose whole-image repaint
        // needs them; the end command that takes them over releases them once it has run.
        closeSession(sourceImage_, blendImage_);
        forgetImages();
    } else {
        closeSession();
    }
    // The finish command is queued only when a library handle is set; closeImage reports true in
    // every case.
    if (libraryHandle_ != nullptr)
        submit(new NyCmdFinish(this));
    emit tellImageChanged(nullptr);
    emit outputImageChanged();
    return true;
}
