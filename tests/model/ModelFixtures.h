#pragma once

#include "model/BrushSettings.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/ImageRectF.h"
#include "model/MaskOpacity.h"

#include <QList>
#include <QObject>

#include <memory>
#include <utility>
#include <vector>

/// Brush settings with a size and strength the test sets; records every size the model set.
class FakeBrushSettings : public BrushSettings
{
public:
    int sizeValue = BrushSettings::defaultSize;
    int strengthValue = BrushSettings::defaultStrength;
    QList<int> sizesSet;

protected:
    int size() const override { return sizeValue; }
    int strength() const override { return strengthValue; }
    void applySize(int size) override { sizesSet.append(size); }
};

/// A mask-opacity setting whose slider the test moves.
class FakeMaskOpacity : public MaskOpacity
{
public:
    explicit FakeMaskOpacity(double fractionValue) : value(fractionValue) { }
    double fraction() const override { return value; }
    void move(int sliderValue, double fractionValue)
    {
        value = fractionValue;
        emit changed(sliderValue);
    }
    double value;
};

/// Records every rectDirty of the model while it lives.
class DirtyRecorder
{
public:
    DirtyRecorder()
    {
        connection_ = QObject::connect(&GmModel::instance(), &GmModel::rectDirty,
                                       [this](ImageRectF rect, GmModel::DirtyHint hint) {
                                           rects.append({rect, hint});
                                       });
    }
    ~DirtyRecorder() { QObject::disconnect(connection_); }
    DirtyRecorder(const DirtyRecorder &) = delete;
    DirtyRecorder &operator=(const DirtyRecorder &) = delete;

    QList<std::pair<ImageRectF, GmModel::DirtyHint>> rects;

private:
    QMetaObject::Connection connection_;
};

/// An opaque w x h 8-bit image (kind 2 over a buffer of its own) installed as the model's source
/// image, with the working resolution chosen for `pixelCount` (1 when 0). Restores the model
/// (no images, resolution 1) when destroyed.
class InstalledImage
{
public:
    InstalledImage(int w, int h, unsigned pixelCount = 0)
        : pixels(std::size_t(w) * std::size_t(h) * 4, 0xFF)
    {
        GmModel::instance().chooseResolution(pixelCount);
        source = std::make_unique<CvSourceImage>(
            CvSourceImage::PixelView {w, h, pixels.data(), w * 4}, QStringLiteral("test.png"));
        GmModel::instance().installImages(source.get(), nullptr);
    }
    ~InstalledImage()
    {
        GmModel::instance().forgetImages();
        GmModel::instance().chooseResolution(0);
    }
    InstalledImage(const InstalledImage &) = delete;
    InstalledImage &operator=(const InstalledImage &) = delete;

    std::vector<unsigned char> pixels;
    std::unique_ptr<CvSourceImage> source;
};
