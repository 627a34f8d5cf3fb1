#pragma once

#include "engine/interface/NyEngine.h"
#include "model/DeepImageReader.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>

/// An image of the document: the photograph the user opened (the source image) or the copy of it
/// that receives the cut-out (the blend image).
///
/// Pixels live in one of three kinds:
/// - `ToolkitImage` (0): read by the toolkit reader, turned upright by its EXIF orientation,
///   reduced to at most 1280 pixels on the longer side and held as a 32-bit ARGB `QImage`.
/// - `Deep16` (1): a 16-bit RGB or RGBA PNG, or a 16-bit RGB TIFF, read directly and kept at 16
///   bits per channel in an owned buffer (engine format 2), with an owned 8-bit copy for display.
/// - `Buffer8` (2): an 8-bit buffer in the engine's format 1 that the caller owns (the control-file
///   launch mode); a copy of such an image owns its buffer.
/// Every 8-bit buffer is in the engine's layout: bytes blue, green, red, alpha (QImage's ARGB32 on
/// a little-endian machine), alpha 255 opaque; 16-bit pixels are the same order in unsigned 16-bit
/// channels, alpha 65535 opaque.
///
/// The display image (`image`) of kinds 1 and 2 is a `QImage` over the 8-bit buffer, so changes of
/// the buffer show in it at once; the engine writes the cut-out through `engineImage` while a
/// command executes. No `QImage` built over such memory is ever written through or detached here:
/// pixels are read with constBits and display pixmaps are copies.
///
/// Threads: GUI thread only (pixmaps); the engine may write the buffers that `engineImage` names
/// while a command executes, and the caller marks the image stale afterwards. Copies never share
/// pixels with their source, except that at working resolution 1 the working-resolution image
/// shares the display image's data. Not assignable.
class CvSourceImage
{
public:
    /// How the pixels are stored (values as in the engine bridge's records).
    enum PixelKind { ToolkitImage = 0, Deep16 = 1, Buffer8 = 2 };

    /// Names a buffer without owning it. `bytesPerRow` counts from one row's start to the next.
    struct PixelView
    {
        int width = 0;
        int height = 0;
        unsigned char *pixels = nullptr;
        int bytesPerRow = 0;
    };

    /// The longer side of an image that the toolkit reader read is reduced to this when either
    /// side exceeds it.
    static constexpr int toolkitMaximumSide = 1280;

    /// Loads `fileName`: the 16-bit PNG reader, then the 16-bit TIFF reader, then the toolkit
    /// reader. Shows the wait cursor meanwhile. A 16-bit picture that the direct readers do not
    /// take (its kind, the image memory ceiling, damage) and the toolkit reader does is logged
    /// with qWarning, since it is held at 8 bits and reduced. When no reader accepts the file, the
    /// object stays invalid and the shell's warning box says "Sorry - could not open file
    /// <fileName>"; the caller then deletes the object.
    explicit CvSourceImage(const QString &fileName);
    /// Wraps `pixels` (8-bit, the engine's layout) that the caller owns and keeps alive for the
    /// object's lifetime; `path` becomes the file name. Valid when the view names pixels in whole
    /// rows of a multiple of 4 bytes.
    CvSourceImage(const PixelView &pixels, const QString &path);
    /// A deep copy with storage of its own. Invalid when that storage cannot be allocated.
    CvSourceImage(const CvSourceImage &other);
    CvSourceImage &operator=(const CvSourceImage &) = delete;
    virtual ~CvSourceImage();

    bool isValid() const { return valid_; }
    const QString &fileName() const { return fileName_; }
    PixelKind kind() const { return kind_; }
    /// The engine format code of `engineImage`: 2 for kind 1, else 1.
    int format() const { return format_; }
    /// The display image's size, without bringing it up to date.
    QSize size() const { return image_.size(); }

    /// The 8-bit display image (ARGB32), brought up to date first.
    const QImage &image();
    /// The display image as a pixmap, brought up to date first.
    const QPixmap &displayPixmap();

    /// Marks the 16-bit pixels as changed (the engine wrote the cut-out): the next accessor
    /// rebuilds the display copy. Kinds 0 and 2 need no rebuild and ignore the flag.
    void markPixmapStale() { pixmapStale_ = true; }
    bool isPixmapStale() const { return pixmapStale_; }
    /// Kind 1 with the stale flag set: converts the 16-bit pixels into the 8-bit copy,
    /// (v + 128) / 257 per channel, rebuilds the display pixmap and clears the flag. Otherwise
    /// nothing.
    void refreshPixmap();

    /// The working-resolution image as a pixmap; built first when still null.
    const QPixmap &workspacePixmap();
    /// The working-resolution image; null until built.
    const QImage &workspaceImage() const { return workspaceImage_; }
    /// Rebuilds the working-resolution image and pixmap at the document model's working
    /// resolution r: at r = 1 they share the display image's data; otherwise the image is
    /// ceil(width / r) x ceil(height / r), cleared to transparent and filled by the engine's
    /// reduction (on this thread). When the reduction fails it stays transparent, which the
    /// engine reads as outside.
    void ensureWorkspaceImage();
    /// The working-resolution image's pixels (8-bit, engine format 1); empty until built.
    PixelView workspaceView() const { return workspaceView_; }

    /// The pixels for the engine: kinds 0 and 2 the 8-bit buffer (format 1), kind 1 the 16-bit
    /// buffer (format 2). The engine may write through it (the blend image).
    NyImage engineImage();

    /// Copies `other`'s pixels into this image's existing storage; both must have the same kind
    /// and size (otherwise nothing happens). Then forgets the working-resolution image, rebuilds
    /// the display, takes `other`'s file name, clears the stale flag and becomes valid.
    void copyPixelsFrom(const CvSourceImage &other);

    /// The display image cut to the smallest rectangle that holds every pixel whose alpha is
    /// not 0; a null pixmap when there is none.
    QPixmap croppedPixmap();

    /// Turns `image` (or `pixmap`) upright by the EXIF orientation of `fileName`.
    static void applyExifOrientation(QImage &image, const QString &fileName);
    static void applyExifOrientation(QPixmap &pixmap, const QString &fileName);

    /// The transformation that turns the image stored in `fileName` upright according to its
    /// EXIF orientation. Apply it with QImage::transformed or QPixmap::transformed, which move the
    /// result to the origin, so only the pixel mapping matters: for a stored W x H image, pixel
    /// (x, y) goes to
    ///   1 (and 0, no tag): (x, y)            2: (W-1-x, y)         3: (W-1-x, H-1-y)
    ///   4: (x, H-1-y)                        5: (y, x)             6: (H-1-y, x)
    ///   7: (H-1-y, W-1-x)                    8: (y, W-1-x)
    /// Orientations 5..8 give an H x W result. The identity when the file cannot be read, is not
    /// a JPEG, has no orientation or an undefined one. Reads the file; never throws for any
    /// content. Any thread.
    static QTransform exifOrientationMatrix(const QString &fileName);

    /// `image` as an engine rectangle record: its offset, size, bytes per line, format code (0 for
    /// Indexed8, 1 for RGB32 and ARGB32; other formats must not be passed) and its bits, read only.
    static NyMaskRect engineImageOf(const QImage &image);
    /// The same without the offset, read only.
    static NyImage engineBufferOf(const QImage &image);
    /// The same for an image the engine writes into: detaches `image` first.
    static NyImage writableEngineBufferOf(QImage &image);

private:
    void loadFile();
    DeepImageReader::Refusal loadDeep();
    bool loadWithToolkit();
    void init();
    void convertDeepToDisplay();
    void allocateStorageLike(const CvSourceImage &other);
    void forgetWorkspaceImage();

    QString fileName_;
    bool valid_ = false;
    bool pixmapStale_ = true;
    QPixmap displayPixmap_;
    QPixmap workspacePixmap_;
    QImage image_;
    QImage workspaceImage_;
    PixelView workspaceView_;
    PixelView pixels8_;
    PixelView pixels16_;
    std::unique_ptr<unsigned char[]> buffer8_;
    std::unique_ptr<std::uint16_t[]> buffer16_;
    PixelKind kind_ = ToolkitImage;
    int format_ = NyFormatRgba8;
};
