#pragma once

#include "model/CvSourceImage.h"
#include "model/GmModel.h"

#include <QSize>
#include <memory>
#include <vector>

/// A small opaque grey image installed in the document model as its source image while the
/// object lives, announced with tellImageChanged (null again at the end). Needs installed shell
/// services.
class ModelImage
{
public:
    explicit ModelImage(QSize size = QSize(64, 48))
        : pixels(std::size_t(size.width()) * std::size_t(size.height()) * 4, 0x80)
    {
        CvSourceImage::PixelView view;
        view.width = size.width();
        view.height = size.height();
        view.pixels = pixels.data();
        view.bytesPerRow = size.width() * 4;
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0xff;
        image = std::make_unique<CvSourceImage>(view, QStringLiteral("test.png"));
        GmModel::instance().installImages(image.get(), nullptr);
        emit GmModel::instance().tellImageChanged(image.get());
    }
    ~ModelImage()
    {
        GmModel::instance().forgetImages();
        emit GmModel::instance().tellImageChanged(nullptr);
    }

    CvSourceImage *get() const { return image.get(); }

private:
    std::vector<unsigned char> pixels;
    std::unique_ptr<CvSourceImage> image;
};
