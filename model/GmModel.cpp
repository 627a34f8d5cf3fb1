#include "model/GmModel.h"

#include "model/CvSourceImage.h"
#include "model/GmStatusArray.h"
#include "model/Rectangle.h"

namespace {

constexpr NyPixelStatus userMarks = NyStatusDelete | NyStatusBlend;

ImageRectF wholeRectOf(const CvSourceImage &image)
{
    return ImageRectF(0, 0, image.size().width(), image.size().height());
}

} // namespace

GmModel &GmModel::instance()
{
    static GmModel model;
    return model;
}

GmModel::GmModel() : statusArray_(new GmStatusArray) { }

GmModel::~GmModel()
{
    delete zoomRect_;
    delete statusArray_;
}

void GmModel::installImages(CvSourceImage *source, CvSourceImage *blend)
{
    sourceImage_ = source;
    blendImage_ = blend;
}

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
    clearZoomRect();
    zoomRect_ = new Rectangle(anchor);
}

void GmModel::clearZoomRect()
{
    if (zoomRect_ == nullptr)
        return;
    const ImageRectF area = zoomRect_->boundingRect();
    if (area.width > 0 && area.height > 0)
        emit rectDirty(area, DirtyOutline);
    delete zoomRect_;
    zoomRect_ = nullptr;
}

bool GmModel::isUntouched() const
{
    return (statusArray_->statusesPresent() & userMarks) == 0;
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
    blendImage_->markPixmapStale();
    emit rectDirty(wholeRectOf(*blendImage_), DirtyExact);
    emit outputImageChanged();
}

void GmModel::addStroke(GmBrushing *stroke)
{
    strokes_.append(stroke);
}

void GmModel::removeStroke(GmBrushing *stroke)
{
    strokes_.removeOne(stroke);
}
