#pragma once

#include "engine/interface/NyEngine.h"
#include "model/ImagePointF.h"
#include "model/GmRegion.h"
#include "model/ImageRectF.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class AutoCut;
class BlendingStuff;
class CvSourceImage;
class GmBrushing;
class NymaskCommand;
class SegmentationStuff;
class GmStatusArray;
class GmTool;
class QCursor;
class QImage;
class QAction;
class Rectangle;

/// The one document of the masking workspace and the hub of its change notifications.
///
/// It holds the source image and the blend image that receives the cut-out (neither owned: the
/// image lifecycle hands them over), the working resolution, the brush strokes that currently
/// exist, the Zoom tool's marquee and the status-image display. Views, tools and panels learn of
/// every change through its signals; nothing paints directly, every change of drawn geometry is
/// announced with `rectDirty`.
///
/// A process-wide singleton made on the first call of `instance()` and destroyed at process exit.
/// GUI thread only: commands read its members in their prepare and finish steps, never in
/// execute. All signals are emitted on the GUI thread.
class GmModel : public QObject
{
    Q_OBJECT

public:
    /// The repaint margin of `rectDirty`, applied by the canvas after scaling by the zoom.
    enum DirtyHint {
        DirtyExact = 0, ///< the rectangle exactly
        DirtyOutline = 1, ///< grown by 2 screen pixels on every side (outlines)
        DirtyHandles = 2 ///< grown by 4.5 screen pixels on every side (handles)
    };
    Q_ENUM(DirtyHint)

    /// Whether an active-region change lasts (a committed patch) or is passing (a preview).
    enum Permanence { Temporary = 0, Permanent = 1 };
    Q_ENUM(Permanence)

    /// The largest pixel count the engine is given at working resolution 1.
    static constexpr unsigned maxWorkingPixels = 4000000;
    /// The largest working-resolution divisor.
    static constexpr int maxWorkingResolution = 8;

    static GmModel &instance();

    ~GmModel() override;

    CvSourceImage *sourceImage() const { return sourceImage_; }
    CvSourceImage *blendImage() const { return blendImage_; }
    /// Installs the image pair of a document (neither is owned; both may be null). Emits nothing:
    /// the image lifecycle announces the change.
    void installImages(CvSourceImage *source, CvSourceImage *blend);
    /// Forgets both images without deleting them.
    void forgetImages() { installImages(nullptr, nullptr); }

    /// The working-resolution divisor: 1, 2, 4 or 8. Workspace coordinates are image coordinates
    /// divided by it.
    int workingResolution() const { return workingResolution_; }
    /// Chooses the smallest divisor (doubling from 1, at most 8) for which `pixelCount / divisor`
    /// is at most 4,000,000 and emits `resolutionChanged` with the old and new value, also when
    /// it is unchanged.
    void chooseResolution(unsigned pixelCount);

    /// Image rectangle <-> workspace rectangle at the current working resolution.
    ImageRectF workspaceToImage(const ImageRectF &rect) const;
    ImageRectF imageToWorkspace(const ImageRectF &rect) const;

    /// Every brush stroke that currently exists, in creation order (a stroke joins when made and
    /// leaves when destroyed; the model never deletes them).
    const QList<GmBrushing *> &strokes() const { return strokes_; }

    /// The status-image display (owned).
    GmStatusArray *statusArray() const { return statusArray_; }
    /// Hands `image` (an engine status image, or null) to the display, then emits
    /// `statusImageChanged` with the display's indexed image, or null when it has none.
    void setStatusImage(NyImage *image);

    /// Copies the source image's pixels back into the blend image and emits
    /// `outputImageChanged`. Nothing without both images.
    void revertBlendImage();

    /// The Zoom tool's marquee (owned), or null.
    Rectangle *zoomRect() const { return zoomRect_; }
    /// Clears the marquee, then starts a new one anchored at `anchor`.
    void setZoomRect(const ImagePointF &anchor);
    /// Repaints the marquee's area (hint 1) when it has a width and a height, then deletes it.
    /// Nothing without a marquee.
    void clearZoomRect();

    /// True while no delete (4) or blend (8) status has been reported by the status display.
    bool isUntouched() const;

    /// The engine library handle: set by the initialisation command's finish step, cleared by
    /// the finish command's.
    NyLibrary *libraryHandle() const { return libraryHandle_; }
    void setLibraryHandle(NyLibrary *library) { libraryHandle_ = library; }
    /// The image's edge-finding settings and engine session handles (owned).
    SegmentationStuff *segmentationStuff() const { return segmentationStuff_; }
    /// The image's edge-blending settings (owned).
    BlendingStuff *blendingStuff() const { return blendingStuff_; }
    /// The automatic cut-out (owned).
    AutoCut *autoCut() const { return autoCut_; }
    /// The source image's working-resolution pixels as an engine record (format 1); empty
    /// without a source image or before the working image is built.
    NyImage workspacePixels() const;
    /// Brings the source image's display and its working-resolution image up to date (building
    /// the latter when missing) and answers workspacePixels(); empty without a source image.
    NyImage prepareWorkspacePixels();
    /// True while the model has a source image and no session was closed since `generation`
    /// was read from sessionGeneration().
    bool isSessionCurrent(int generation) const
    {
        return sourceImage_ != nullptr && generation == sessionGeneration_;
    }
    /// Counts session closes: commands made for one session compare it to notice that the
    /// session was closed before they ran.
    int sessionGeneration() const { return sessionGeneration_; }

    /// Hands `command` to the command queue (NymaskThread::submit), or destroys it when no queue
    /// exists.
    void submit(NymaskCommand *command, int mode = 0);

    /// Installs an image and opens its engine session: `source` with `blend` (a deep copy of
    /// `source` when null) as the image that receives the cut-out; both belong to the model
    /// while installed (in launch mode 0; in modes 2 and 3 to the application). When an image
    /// is still installed (launch modes 2 and 3 keep it after closing) the arguments are ignored.
    /// False, with nothing installed, submitted or emitted, when an image is not valid; the
    /// caller then still owns the images it passed. `preservation` 1 (an opened image) lets the
    /// engine's suggested edge-finding values become the current ones unless "PersistOptions"
    /// is set.
    bool setSourceImage(CvSourceImage *source, CvSourceImage *blend, int preservation = 1);
    /// Called by the session-begin command with the engine's suggested edge-finding values:
    /// sets the defaults (and the current values unless "PersistOptions" is set), applies and
    /// remembers them, announces the session, connects the automatic cut-out and marks the whole
    /// image keep (not cancellable), then clears the undo stack.
    void sessionBegun(float tolerance, int edgeWidth, int contrast, int texture);
    /// Disconnects the automatic cut-out, cancels what can be cancelled, and ends the engine
    /// session and the status image. `first` and `second` (may be null) go to the session-ending
    /// command, which destroys them once the session has ended; they are handed over even when
    /// no session exists.
    void closeSession(CvSourceImage *first = nullptr, CvSourceImage *second = nullptr);
    /// Closes the image: ends its session (in launch mode 0 handing both images over and
    /// forgetting them; otherwise they stay installed), ends the engine library, and announces
    /// that no image is shown. True.
    bool closeImage();

    /// Asks the engine to fill small holes in the marks of the statuses in `statusMask` (2 keep,
    /// 4 delete, 8 blend, 14 all three); the engine cleans the latest status edit.
    void cleanMask(int statusMask);
    /// Asks the engine to fill small holes in the marks of the last brush stroke (mask 0).
    void cleanLastSelection();
    /// The patch actions "Auto-Fill Patch with &Keep" and "Auto-Fill Patch with &Delete": made on
    /// first use, owned by the application object, connected to nothing (this product has no
    /// patches). The main window takes their shortcuts away.
    QAction *autoFillPatchWithKeepAction();
    QAction *autoFillPatchWithDeleteAction();

signals:
    /// The region edits are limited to; always null in this product.
    void activeRegionChanged(GmRegion *region, GmModel::Permanence permanence);
    void tellImageChanged(const CvSourceImage *image);
    void statusImageChanged(const QImage *image);
    void rectDirty(ImageRectF rect, GmModel::DirtyHint hint);
    void toolChanged(const GmTool *tool);
    void cursorChanged(const QCursor *cursor);
    void resolutionChanged(int oldResolution, int newResolution);
    void smegChanged();
    void nyUndoStackChanged(quint32 numUndos, quint32 numRedos);
    void sessionHasBegun();
    void imageBlendRatioChanged(float ratio);
    void imageAnalysisHasBegun();
    void brushSizeSliderMoved();
    void outputImageChanged();
    void outputImageOpacityChanged();

public slots:
    /// With a source image: `rectDirty` with its whole rectangle and hint 0; else nothing.
    void signalDirtyImageSlot();
    /// With a blend image: marks it stale, emits `rectDirty` with its whole rectangle (hint 0),
    /// then `outputImageChanged`.
    void signalDirtyOutputImageSlot();
    /// Opens the engine session of the installed image once the queue has run empty: while
    /// commands remain it stops the queue accepting, disables the main window with the wait
    /// cursor and comes back on `closureComplete()`. Then it rebuilds the working-resolution
    /// image and submits the status-image and session-begin commands.
    void openSession();
    /// Each submits one whole-image auto-fill (modes 0, 4 and 2: plain, with Keep, with Delete)
    /// with the image's blend width.
    void autoFillImageSlot();
    void autoFillImageWithKeepSlot();
    void autoFillImageWithDeleteSlot();
    /// Submits a whole-image cut-out.
    void generateMaskSlot();

private:
    friend class GmBrushing;

    GmModel();
    void addStroke(GmBrushing *stroke);
    /// Ends the wait of openSession for the queue to run empty (cursor, window, accepting), when
    /// it is waiting.
    void leaveQueueWait();
    void removeStroke(GmBrushing *stroke);

    CvSourceImage *sourceImage_ = nullptr;
    CvSourceImage *blendImage_ = nullptr;
    int workingResolution_ = 1;
    QList<GmBrushing *> strokes_;
    Rectangle *zoomRect_ = nullptr;
    GmStatusArray *statusArray_ = nullptr;
    AutoCut *autoCut_ = nullptr;
    NyLibrary *libraryHandle_ = nullptr;
    BlendingStuff *blendingStuff_ = nullptr;
    SegmentationStuff *segmentationStuff_ = nullptr;
    int sessionGeneration_ = 0;
    int sessionPreservation_ = 1;
    QMetaObject::Connection statusCutoutConnection_;
    QMetaObject::Connection blendRatioCutoutConnection_;
    QMetaObject::Connection closureConnection_;
    QAction *patchKeepAction_ = nullptr;
    QAction *patchDeleteAction_ = nullptr;
};
