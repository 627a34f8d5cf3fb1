/*
 * Builds a document image from a file, a caller's 8-bit buffer or another image, and keeps three
 * views of its pixels in step: the engine buffer (8 or 16 bits), an 8-bit ARGB32 display QImage
 * with its pixmap, and a reduced working-resolution copy. Loading tries the direct 16-bit PNG and
 * TIFF readers before the toolkit reader, and every successful path ends in init, which derives
 * the display image from the stored kind. For 16-bit images the display copy is rebuilt lazily:
 * after the engine writes, the stale flag is set and each accessor calls refreshPixmap first.
 */
#include "model/CvSourceImage.h"

#include "model/DeepImageReader.h"
#include "model/EngineApi.h"
#include "model/ExifReader.h"
#include "model/GmModel.h"
#include "model/ImageMemoryCeiling.h"
#include "model/ShellServices.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int channelsPerPixel = 4;
constexpr int bytesPerPixel8 = 4;
constexpr int bytesPerPixel16 = 8;
constexpr double sideRoundUp = 0.9999;
constexpr int bytesPerMegabyte = 1024 * 1024;

// QTransform(m11, m12, m21, m22, dx, dy) maps (x, y) to (m11 x + m21 y, m12 x + m22 y); the
// translation is left out because transformed() moves the result to the origin anyway.
QTransform orientationTransform(int orientation)
{
    // Values are the EXIF orientation tag; anything outside 2 to 8 maps to the identity. Example
    // for 6 on a W x H image: (x, y) goes to (-y, x), and the move to the origin then gives
    // (H-1-y, x).
    switch (orientation) {
    case 2: // mirrored left-right
        return QTransform(-1, 0, 0, 1, 0, 0);
    case 3: // rotated 180 degrees
        return QTransform(-1, 0, 0, -1, 0, 0);
    case 4: // mirrored top-bottom
        return QTransform(1, 0, 0, -1, 0, 0);
    case 5: // transposed: (x, y) -> (y, x)
        return QTransform(0, 1, 1, 0, 0, 0);
    case 6: // a quarter turn clockwise: (x, y) -> (-y, x)
        return QTransform(0, 1, -1, 0, 0, 0);
    case 7: // transversed: (x, y) -> (-y, -x)
        return QTransform(0, -1, -1, 0, 0, 0);
    case 8: // a quarter turn anticlockwise: (x, y) -> (y, -x)
        return QTransform(0, -1, 1, 0, 0, 0);
    default: // 0 (no tag), 1 (upright)
        return QTransform();
    }
}

// The toolkit reader's limit in whole MiB: the ceiling, never 0 (which would mean no limit).
int toolkitAllocationLimit()
{
    // Integer division rounds down: a ceiling of 1.5 MiB gives 1, and anything under 1 MiB gives
    // 0, which the clamp below lifts to 1.
    const std::size_t megabytes = ImageMemoryCeiling::bytes() / bytesPerMegabyte;
    // setAllocationLimit takes an int, so a larger ceiling is clamped to the largest int.
    const auto largest = std::size_t(std::numeric_limits<int>::max());
    return int(std::max<std::size_t>(1, std::min(megabytes, largest)));
}

// The wait cursor for as long as an image is being made, whatever the outcome.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Without a GUI application object there is no cursor to set, so both ends do nothing.
        if (qGuiApp != nullptr)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp != nullptr)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

std::unique_ptr<unsigned char[]> allocate8(int width, int height)
{
    // The product is formed in size_t so that large sides do not overflow int; nothrow new yields
    // null on failure, which every caller checks.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * bytesPerPixel8;
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes]);
}

// Each side becomes the integer part of f x side + 0.9999 (rounded up unless its fraction is
// below 0.0001), with f taken from the longer side (the height for a square).
QSize reducedSize(const QSize &size)
{
    // Example: 4000 x 3000 gives f = 0.32 and 1280 x 960; 3000 x 2001 gives f = 0.42667, and the
    // height 853.76 rounds up to 854.
    const double side = CvSourceImage::toolkitMaximumSide;
    const double factor = size.width() > size.height() ? side / size.width() : side / size.height();
    return QSize(int(factor * size.width() + sideRoundUp),
                 int(factor * size.height() + sideRoundUp));
}

// (v + 128) / 257 for every channel: 0 and 128 give 0, 129 gives 1, 65535 gives 255.
void convert16To8(const std::uint16_t *from, unsigned char *to, std::size_t channels)
{
    for (std::size_t i = 0; i < channels; ++i)
        to[i] = static_cast<unsigned char>((unsigned(from[i]) + 128u) / 257u);
}

void copyRows(const CvSourceImage::PixelView &from, const CvSourceImage::PixelView &to,
              std::size_t rowBytes)
{
    // Copying row by row lets the two buffers have different strides; bytes past rowBytes in each
    // row are not copied.
    for (int y = 0; y < from.height; ++y)
        std::memcpy(to.pixels + std::size_t(y) * std::size_t(to.bytesPerRow),
                    from.pixels + std::size_t(y) * std::size_t(from.bytesPerRow), rowBytes);
}

QImage imageOver(const CvSourceImage::PixelView &view)
{
    // The QImage wraps the memory without copying or owning it, so the buffer must outlive the
    // image.
    return QImage(view.pixels, view.width, view.height, view.bytesPerRow, QImage::Format_ARGB32);
}

QString fallbackReason(DeepImageReader::Refusal refusal)
{
    switch (refusal) {
    case DeepImageReader::Refusal::KindNotRead:
        return QStringLiteral("its kind of 16-bit pixels is not read directly");
    case DeepImageReader::Refusal::OverCeiling:
        return QStringLiteral("its 16-bit pixels would exceed the image memory ceiling of %1 MiB")
            .arg(ImageMemoryCeiling::bytes() / bytesPerMegabyte);
    // Every other refusal gets the general reason.
    default:
        return QStringLiteral("its 16-bit pixels could not be read directly");
    }
}

// The toolkit reader at 8 bits, reduced to the toolkit's size, for a picture that the direct
// readers would have kept at 16 bits: the user sees it the same, so the log says why.
void logFallback(const QString &fileName, DeepImageReader::Refusal refusal, const QSize &size)
{
    qWarning("%s",
             qPrintable(QStringLiteral("%1 opened at 8 bits per channel, %2 x %3 pixels: %4")
                            .arg(fileName)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(fallbackReason(refusal))));
}

int formatCodeOf(const QImage &image)
{
    // Indexed8 images, such as a rasterised stroke, map to the status format and every other
    // format to 8-bit RGBA.
    return image.format() == QImage::Format_Indexed8 ? NyFormatStatus : NyFormatRgba8;
}

} // namespace

CvSourceImage::CvSourceImage(const QString &fileName) : fileName_(fileName)
{
    // The cursor stays while loadFile runs and is restored when the constructor returns.
    WaitCursor waitCursor;
    loadFile();
}

CvSourceImage::CvSourceImage(const PixelView &pixels, const QString &path)
    : fileName_(path), pixels8_(pixels), kind_(Buffer8), format_(NyFormatRgba8)
{
    // The engine and QImage both need whole, 4-byte aligned rows.
    valid_ = pixels.pixels != nullptr && pixels.width > 0 && pixels.height > 0
        && pixels.bytesPerRow / bytesPerPixel8 >= pixels.width
        && pixels.bytesPerRow % bytesPerPixel8 == 0;
    // Example: a width of 100 needs bytesPerRow of at least 400 and a multiple of 4, so 396 and
    // 402 both fail; an invalid object never gets a display image.
    if (valid_)
        init();
}

CvSourceImage::CvSourceImage(const CvSourceImage &other)
    : fileName_(other.fileName_), kind_(other.kind_), format_(other.format_)
{
    // valid_ starts false, and only copyPixelsFrom sets it, once both storages exist with equal
    // sizes, so a failed allocation leaves the copy invalid.
    allocateStorageLike(other);
    copyPixelsFrom(other);
}

CvSourceImage::~CvSourceImage() = default;

void CvSourceImage::loadFile()
{
    // None means the direct readers took the file; NotDeep means it was not a 16-bit picture at
    // all, so a toolkit read of it is not worth a warning.
    const DeepImageReader::Refusal deep = loadDeep();
    if (deep == DeepImageReader::Refusal::None) {
        init();
        return;
    }
    if (loadWithToolkit()) {
        if (deep != DeepImageReader::Refusal::NotDeep)
            logFallback(fileName_, deep, image_.size());
        init();
        return;
    }
    // When no reader succeeds, valid_ stays false; the warning box appears only when a shell
    // exists.
    if (ShellServices *shell = ShellServices::instance()) {
        //: %1 is filename
        const QString text
            = QCoreApplication::translate("CvSourceImage", "Sorry - could not open file %1")
                  .arg(fileName_);
        shell->showWarning(shell->productTitle(), text);
    }
}

DeepImageReader::Refusal CvSourceImage::loadDeep()
{
    const QByteArray path = fileName_.toUtf8();
    DeepImageReader::Image deep = DeepImageReader::readPng(path.constData());
    // A file is one format only: the TIFF reader's answer counts when the PNG reader's is "no PNG".
    if (deep.refusal == DeepImageReader::Refusal::NotDeep)
        deep = DeepImageReader::readTiff(path.constData());
    if (deep.isNull())
        return deep.refusal;
    buffer16_ = std::move(deep.pixels);
    // The 16-bit rows are packed, four channels of two bytes each: for example 8000 bytes per row
    // for a width of 1000.
    pixels16_ = {deep.width, deep.height, reinterpret_cast<unsigned char *>(buffer16_.get()),
                 deep.width * bytesPerPixel16};
    kind_ = Deep16;
    format_ = NyFormatRgba16;
    valid_ = true;
    return DeepImageReader::Refusal::None;
}

bool CvSourceImage::loadWithToolkit()
{
    // The limit is process-wide for QImageReader and is set before each read, so it follows the
    // current ceiling.
    QImageReader::setAllocationLimit(toolkitAllocationLimit());
    QImageReader reader(fileName_);
    reader.setAutoTransform(false); // the orientation is applied once, below
    QImage loaded;
    if (!reader.read(&loaded) || loaded.isNull())
        return false;

    // Orientation comes before the size check, so the reduction works on the upright sides.
    applyExifOrientation(loaded, fileName_);
    if (loaded.width() > toolkitMaximumSide || loaded.height() > toolkitMaximumSide)
        loaded = loaded.scaled(reducedSize(loaded.size()), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    // The engine and the display expect ARGB32; conversion, like scaling, can fail for lack of
    // memory and return a null image, which the next check catches.
    if (loaded.format() != QImage::Format_ARGB32)
        loaded = loaded.convertToFormat(QImage::Format_ARGB32);
    if (loaded.isNull())
        return false;
    image_ = loaded;
    kind_ = ToolkitImage;
    format_ = NyFormatRgba8;
    valid_ = true;
    return true;
}

void CvSourceImage::init()
{
    switch (kind_) {
    case ToolkitImage:
        // The image's own bits become the engine's buffer; nothing may detach it afterwards.
        pixels8_ = {image_.width(), image_.height(), image_.bits(), int(image_.bytesPerLine())};
        displayPixmap_ = QPixmap::fromImage(image_);
        break;
    case Buffer8:
        image_ = imageOver(pixels8_);
        displayPixmap_ = QPixmap::fromImage(image_);
        break;
    case Deep16:
        // The 8-bit buffer is reused when it already matches the 16-bit size, so refreshes and
        // copies do not reallocate.
        if (!buffer8_ || pixels8_.width != pixels16_.width || pixels8_.height != pixels16_.height) {
            buffer8_ = allocate8(pixels16_.width, pixels16_.height);
            // An allocation failure leaves the object invalid with an empty display image, and the
            // log lines below are skipped.
            if (!buffer8_) {
                valid_ = false;
                pixels8_ = {};
                image_ = QImage();
                return;
            }
            pixels8_ = {pixels16_.width, pixels16_.height, buffer8_.get(),
                        pixels16_.width * bytesPerPixel8};
            image_ = imageOver(pixels8_);
        }
        // The display QImage lies over buffer8_, so converting into the buffer updates the image
        // before the pixmap copy is taken.
        convertDeepToDisplay();
        displayPixmap_ = QPixmap::fromImage(image_);
        break;
    }

    if (ShellServices *shell = ShellServices::instance()) {
        shell->logLine(QStringLiteral("CvSourceImage::init %1, (width, height) = (%2, %3)")
                           .arg(fileName_)
                           .arg(image_.width())
                           .arg(image_.height()));
        shell->logLine(QString());
    }
}

void CvSourceImage::convertDeepToDisplay()
{
    const std::size_t channels
        = std::size_t(pixels16_.width) * std::size_t(pixels16_.height) * channelsPerPixel;
    convert16To8(buffer16_.get(), buffer8_.get(), channels);
}

const QImage &CvSourceImage::image()
{
    refreshPixmap();
    return image_;
}

const QPixmap &CvSourceImage::displayPixmap()
{
    refreshPixmap();
    return displayPixmap_;
}

void CvSourceImage::refreshPixmap()
{
    // Kinds 0 and 2 display their engine buffer directly, so only kind 1 needs a conversion, and
    // an invalid deep image has no 8-bit copy to fill.
    if (!pixmapStale_ || kind_ != Deep16 || !valid_)
        return;
    convertDeepToDisplay();
    displayPixmap_ = QPixmap::fromImage(image_);
    pixmapStale_ = false;
}

const QPixmap &CvSourceImage::workspacePixmap()
{
    refreshPixmap();
    // Built on first request; forgetWorkspaceImage nulls it to force a rebuild.
    if (workspacePixmap_.isNull())
        ensureWorkspaceImage();
    return workspacePixmap_;
}

void CvSourceImage::ensureWorkspaceImage()
{
    refreshPixmap();
    if (!valid_ || image_.isNull())
        return;
    const int resolution = GmModel::instance().workingResolution();
    // At r = 1 the reduced image would equal the display image, so the three members share its
    // data.
    if (resolution <= 1) {
        workspacePixmap_ = displayPixmap_;
        workspaceImage_ = image_;
        workspaceView_ = pixels8_;
        return;
    }

    const double inverse = 1.0 / resolution;
    // Example: a 1001 x 750 image at r = 2 gives ceil(500.5) = 501 by 375.
    const int width = qRound(std::ceil(image_.width() * inverse));
    const int height = qRound(std::ceil(image_.height() * inverse));
    // The same format as the display image, so the engine reduces between matching layouts.
    workspaceImage_ = QImage(width, height, image_.format());
    workspaceImage_.fill(Qt::transparent);
    // Its status is not examined: a failed reduction leaves the image transparent (outside).
    EngineApi::instance().scaleImage(writableEngineBufferOf(workspaceImage_),
                                     engineBufferOf(image_));
    workspacePixmap_ = QPixmap::fromImage(workspaceImage_);
    // The view is taken after the pixmap copy and names the image's own bits, read as engine
    // format 1.
    workspaceView_ = {width, height, workspaceImage_.bits(), int(workspaceImage_.bytesPerLine())};
}

NyImage CvSourceImage::engineImage()
{
    // Refreshing first brings the 8-bit copy up to date with the 16-bit pixels before the engine
    // gets them.
    refreshPixmap();
    const PixelView &view = kind_ == Deep16 ? pixels16_ : pixels8_;
    return NyImage {view.width, view.height, view.bytesPerRow, format_, view.pixels};
}

void CvSourceImage::allocateStorageLike(const CvSourceImage &other)
{
    // kind_ already holds the other image's kind; each branch leaves its view empty when
    // allocation fails, which copyPixelsFrom then treats as a mismatch and skips.
    switch (kind_) {
    case ToolkitImage:
        image_ = QImage(other.image_.size(), other.image_.format());
        if (!image_.isNull())
            pixels8_ = {image_.width(), image_.height(), image_.bits(), int(image_.bytesPerLine())};
        break;
    case Buffer8:
        buffer8_ = allocate8(other.pixels8_.width, other.pixels8_.height);
        if (buffer8_)
            pixels8_ = {other.pixels8_.width, other.pixels8_.height, buffer8_.get(),
                        other.pixels8_.width * bytesPerPixel8};
        break;
    case Deep16:
        buffer16_ = DeepImageReader::allocateDeep(other.pixels16_.width, other.pixels16_.height);
        if (buffer16_)
            pixels16_ = {other.pixels16_.width, other.pixels16_.height,
                         reinterpret_cast<unsigned char *>(buffer16_.get()),
                         other.pixels16_.width * bytesPerPixel16};
        break;
    }
}

void CvSourceImage::copyPixelsFrom(const CvSourceImage &other)
{
    const bool deep = kind_ == Deep16;
    const PixelView &from = deep ? other.pixels16_ : other.pixels8_;
    const PixelView &to = deep ? pixels16_ : pixels8_;
    if (other.kind_ != kind_ || from.pixels == nullptr || to.pixels == nullptr
        || from.width != to.width || from.height != to.height)
        return;
    const int bytesPerPixel = deep ? bytesPerPixel16 : bytesPerPixel8;
    // Only the pixel bytes of each row are copied; for example, a deep row 640 pixels wide is 5120
    // bytes.
    copyRows(from, to, std::size_t(from.width) * bytesPerPixel);

    forgetWorkspaceImage();
    valid_ = true;
    // init rebuilds the display image; for kind 1 it allocates the 8-bit copy and converts into
    // it, which is why the stale flag can be cleared afterwards.
    init();
    fileName_ = other.fileName_;
    pixmapStale_ = false;
}

void CvSourceImage::forgetWorkspaceImage()
{
    workspaceImage_ = QImage();
    workspacePixmap_ = QPixmap();
    workspaceView_ = {};
}

QPixmap CvSourceImage::croppedPixmap()
{
    refreshPixmap();
    // left and top start past the last pixel and right and bottom at -1, so right < 0 afterwards
    // means no pixel had a non-zero alpha.
    int left = image_.width();
    int right = -1;
    int top = image_.height();
    int bottom = -1;
    for (int y = 0; y < image_.height(); ++y) {
        // Rows are read as 32-bit QRgb values, which matches the ARGB32 display image.
        const QRgb *row = reinterpret_cast<const QRgb *>(image_.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < image_.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return QPixmap();
    // QRect built from two points includes both corners: non-transparent pixels only at (3, 5) and
    // (7, 2) give the 5 x 4 rectangle from (3, 2) to (7, 5).
    return QPixmap::fromImage(image_.copy(QRect(QPoint(left, top), QPoint(right, bottom))));
}

void CvSourceImage::applyExifOrientation(QImage &image, const QString &fileName)
{
    const QTransform transform = exifOrientationMatrix(fileName);
    // Skipping the identity avoids a needless copy of the image.
    if (!transform.isIdentity())
        image = image.transformed(transform);
}

void CvSourceImage::applyExifOrientation(QPixmap &pixmap, const QString &fileName)
{
    const QTransform transform = exifOrientationMatrix(fileName);
    if (!transform.isIdentity())
        pixmap = pixmap.transformed(transform);
}

QTransform CvSourceImage::exifOrientationMatrix(const QString &fileName)
{
    ExifReader reader;
    // encodeName gives the file name in the local file system's encoding for the reader's char
    // path.
    const QByteArray path = QFile::encodeName(fileName);
    if (!reader.readExifFromFile(path.constData()))
        return QTransform();
    return orientationTransform(reader.orientation());
}

NyMaskRect CvSourceImage::engineImageOf(const QImage &image)
{
    // The offset records where the image sits, as rasterise sets it for a stroke.
    return NyMaskRect {image.offset().x(), image.offset().y(), engineBufferOf(image)};
}

NyImage CvSourceImage::engineBufferOf(const QImage &image)
{
    return NyImage {image.width(), image.height(), int(image.bytesPerLine()), formatCodeOf(image),
                    const_cast<uchar *>(image.constBits())};
}

NyImage CvSourceImage::writableEngineBufferOf(QImage &image)
{
    // bits() detaches shared data first, so the engine's writes reach only this image.
    uchar *bits = image.bits();
    return NyImage {image.width(), image.height(), int(image.bytesPerLine()), formatCodeOf(image),
                    bits};
}
