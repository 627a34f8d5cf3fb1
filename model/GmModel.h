#pragma once

#include "engine/interface/NyEngine.h"
#include "model/ImagePointF.h"
#include "model/ImageRectF.h"

#include <QList>
#include <QObject>

class CvSourceImage;
class GmBrushing;
class GmStatusArray;
class GmTool;
class QCursor;
class QImage;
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

signals:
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

private:
    friend class GmBrushing;

    GmModel();
    void addStroke(GmBrushing *stroke);
    void removeStroke(GmBrushing *stroke);

    CvSourceImage *sourceImage_ = nullptr;
    CvSourceImage *blendImage_ = nullptr;
    int workingResolution_ = 1;
    QList<GmBrushing *> strokes_;
    Rectangle *zoomRect_ = nullptr;
    GmStatusArray *statusArray_ = nullptr;
};
