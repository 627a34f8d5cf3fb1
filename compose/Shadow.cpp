/*
 * Computes the cut-out's shadow masks on a worker thread and tints them for display. GUI-thread
 * slots change settings under mutex_, then either restart the worker or only re-tint and re-emit
 * the last mask. The worker is restarted for image, type, fuzziness and standing-shadow geometry;
 * the last mask is re-tinted for intensity and flat-shadow geometry. restart() stops the old run,
 * marks the masks dirty and clears cancelled_ before starting; the worker body calculate() picks
 * calculateFlat() or calculateStanding() by type. Each calculation polls cancelled_ in its loops
 * and publishes its mask under the mutex only when it completes; emitShadow() tints the mask of
 * the current type.
 */
#include "compose/Shadow.h"

#include "compose/processors/ProcessorGauss.h"

#include <QMutexLocker>
#include <QPolygon>

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The defaults that the constructor and reset() install; by the direction convention 4.0 radians
// lies between up (pi) and right (3 pi / 2).
constexpr double kDefaultDirection = 4.0;
constexpr double kDefaultLength = 0.4;
constexpr double kDefaultIntensity = 0.5;
constexpr int kDefaultRadius = 3;
/// The flat shadow moves at most this fraction of the image size.
constexpr double kFlatShift = 0.1;
/// How much the far edge of a standing shadow widens (or narrows) per unit of length.
constexpr double kPerspective = 0.4;
/// The tint's alpha: kMinTint at intensity 0, kMinTint + kTintRange at intensity 1.
constexpr int kMinTint = 40;
constexpr int kTintRange = 200;
// How often calculateStanding() wakes while waiting for the blur, to pass a cancel on to it.
constexpr unsigned long kBlurPollMs = 100;

double twoPi()
{
    // acos(-1) is pi, so this is 2 pi, the upper bound setDirection() clamps to.
    return 2 * std::acos(-1.0);
}

/// The cut-out's alpha values, row after row.
std::vector<uchar> alphaPlane(const QImage &image)
{
    // Converting first gives every input format a readable alpha; an image without alpha becomes
    // 255 everywhere.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // One byte per pixel, row-major with stride width, so pixel (x, y) is at y * width + x; size_t
    // keeps that product out of int.
    std::vector<uchar> alpha(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = alpha.data() + std::size_t(y) * std::size_t(argb.width());
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(qAlpha(row[x]));
    }
    return alpha;
}

/// The alpha channel of a premultiplied ARGB image as a grey image (g = alpha).
QImage alphaAsGrey(const QImage &image)
{
    // Copied row by row because a scanline may end in padding, so whole buffers cannot be copied
    // at once.
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    QImage grey(alpha.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < alpha.height(); ++y)
        std::copy_n(alpha.constScanLine(y), alpha.width(), grey.scanLine(y));
    return grey;
}

/// Black with alpha A g / 255 (A from the intensity) over the mask; null for a null mask.
QImage tintedShadow(const QImage &mask, double intensity)
{
    if (mask.isNull())
        return QImage();
    // Example: intensity 0.5 gives 40 + round(100) = 140; intensity 0 gives 40 and intensity 1
    // gives 240.
    const int tint = kMinTint + qRound(kTintRange * intensity);
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(QColor(0, 0, 0, tint));
    // Qt multiplies an existing alpha by the grey level of the new channel.
    shadow.setAlphaChannel(mask);
    return shadow;
}

/// The lowest row with a non-transparent pixel: its centre column and the row above it, or
/// (-1, -1) when the image is fully transparent.
QPoint findFoot(const std::vector<uchar> &alpha, int width, int height)
{
    for (int y = height - 1; y >= 0; --y) {
        const uchar *row = alpha.data() + std::size_t(y) * std::size_t(width);
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            return QPoint((first + last) / 2, y - 1);
    }
    return QPoint(-1, -1);
}

} // namespace

// buildKernel() also calls updateFlatOffset(); with no image yet w and h are 0, so the flat offset
// starts at (-3, -3) for the default radius 3.
Shadow::Shadow() : worker_(this)
{
    geometry_.direction = kDefaultDirection;
    geometry_.length = kDefaultLength;
    geometry_.intensity = kDefaultIntensity;
    buildKernel(kDefaultRadius);
    // Queued: the worker emits finished() on its own thread.
    connect(&worker_, &QThread::finished, this, [this] {
        // A queued finished() can arrive after restart() has already started the next run, so
        // calculationEnded() is emitted only when the worker is not running again.
        if (!worker_.isRunning())
            emit calculationEnded();
    });
}

Shadow::~Shadow()
{
    stopWorker();
}

int Shadow::shadowType() const
{
    return shadowType_;
}

double Shadow::direction() const
{
    QMutexLocker lock(&mutex_);
    return geometry_.direction;
}

double Shadow::length() const
{
    QMutexLocker lock(&mutex_);
    return geometry_.length;
}

double Shadow::intensity() const
{
    QMutexLocker lock(&mutex_);
    return geometry_.intensity;
}

int Shadow::radius() const
{
    return radius_;
}

// Builds a square pyramid: each weight is radius + 1 minus the larger of the two distances from
// the centre. Radius 1 gives 1 1 1 / 1 2 1 / 1 1 1 with sum 10; radius 3 gives centre 4 and sum
// 84. dirty_ is raised because masks made with the old kernel no longer match. Callers stop the
// worker first, since it reads the kernel without a lock.
void Shadow::buildKernel(int radius)
{
    kernelSum_ = 0;
    dirty_ = true;
    kernelSize_ = 2 * radius + 1;
    radius_ = radius;
    for (int i = 0; i < kernelSize_; ++i) {
        for (int j = 0; j < kernelSize_; ++j) {
            kernel_[i][j] = radius + 1 - std::max(std::abs(i - radius), std::abs(j - radius));
            kernelSum_ += float(kernel_[i][j]);
        }
    }
    updateFlatOffset();
}

// Example: a 400 x 300 image, length 0.4, direction 0 and radius 3 give x = 0 - 3 = -3 and y =
// -int(-12) - 3 = 9, so the shadow moves down.
void Shadow::updateFlatOffset()
{
    const double w = image_.width();
    const double h = image_.height();
    QMutexLocker lock(&mutex_);
    const double sinD = std::sin(geometry_.direction);
    const double cosD = std::cos(geometry_.direction);
    geometry_.flatOffset.setX(int(-kFlatShift * w * geometry_.length * sinD) - radius_);
    geometry_.flatOffset.setY(-int(-kFlatShift * h * geometry_.length * cosD) - radius_);
}

void Shadow::stopWorker()
{
    // wait() returns at once when no run is going, so this is cheap when idle.
    cancelled_ = true;
    worker_.wait();
}

void Shadow::restart()
{
    stopWorker();
    dirty_ = true;
    // Cleared here rather than by the run, so that a cancel() right after the start is not lost.
    cancelled_ = false;
    worker_.start(QThread::InheritPriority);
    // Only a run that will build a mask announces itself; with no type or no image the run just
    // emits the null shadow.
    if (shadowType_ != NoShadow && !image_.isNull())
        emit calculationStarted();
}

void Shadow::calculate()
{
    // No type or a null image skips computation and goes straight to emitting.
    const int kind = (!image_.isNull() && dirty_) ? shadowType_ : NoShadow;
    if (kind == StandingShadow)
        calculateStanding();
    else if (kind == FlatShadow)
        calculateFlat();
    // A run stopped by cancel publishes no mask; the run that replaces it emits instead.
    if (!cancelled_)
        emitShadow();
}

void Shadow::calculateFlat()
{
    const QImage image = image_;
    const int w = image.width();
    const int h = image.height();
    // The mask is larger than the image by radius + 1 on each side, so the blur's spread beyond
    // the silhouette fits.
    const int border = radius_ + 1;
    const std::vector<uchar> alpha = alphaPlane(image);

    QImage mask(w + 2 * border, h + 2 * border, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y) {
        uchar *out = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            // Integer weights times 8-bit alphas: the sum is exact in single precision too.
            int sum = 0;
            for (int j = 0; j < kernelSize_; ++j) {
                // Mask row y reads source rows y - 2 radius .. y; with radius 3, mask row 0 and j
                // = 6 read source row 0. Rows outside the image count as transparent.
                const int sy = y + j - 2 * radius_;
                if (sy < 0 || sy >= h)
                    continue;
                const uchar *row = alpha.data() + std::size_t(sy) * std::size_t(w);
                for (int i = 0; i < kernelSize_; ++i) {
                    const int sx = x + i - 2 * radius_;
                    if (sx >= 0 && sx < w)
                        sum += kernel_[i][j] * row[sx];
                }
            }
            // Polled once per mask pixel; a relaxed load is enough, as only the flag matters and
            // the partial mask is dropped.
            if (cancelled_.load(std::memory_order_relaxed))
                return;
            // Dividing by the kernel sum normalises: a pixel whose whole neighbourhood is opaque
            // gets 255 x sum / sum = 255.
            out[x] = uchar(qRound(float(sum) / kernelSum_));
        }
    }

    // Recomputed here so the published mask comes with an offset from the current direction and
    // length.
    updateFlatOffset();
    // flatMask_ is replaced under the lock that emitShadow() takes before tinting it.
    QMutexLocker lock(&mutex_);
    flatMask_ = mask;
    dirty_ = false;
}

void Shadow::calculateStanding()
{
    const QImage image = image_;
    const int w = image.width();
    const int h = image.height();
    const int ox = image.offset().x();
    const int oy = image.offset().y();
    const std::vector<uchar> alpha = alphaPlane(image);
    double direction = 0;
    double length = 0;
    {
        QMutexLocker lock(&mutex_);
        // Read once under the lock; a later GUI change to either restarts the worker, which
        // cancels this run.
        direction = geometry_.direction;
        length = geometry_.length;
    }

    // Foot: the centre of the lowest non-transparent row, one row above it.
    const QPoint foot = findFoot(alpha, w, h);
    const int footX = foot.x() + ox;
    const int footY = foot.y() + oy;
    // The foot's fraction across the image splits the shadow's width around its centre line: foot
    // column 100 of 400 gives 0.25, a quarter on the left.
    const float fx = float(foot.x()) / float(w);

    // Shift and perspective of the tip.
    const int shiftX = int(-(std::sin(direction) * w * length));
    // Example: w 400, h 300, length 0.4, direction 0 give shiftX 0, shiftY 120 and stretch 1.16,
    // so the tip is 120 rows below the foot and 16 % wider than the image.
    const int shiftY = int(h * length * std::cos(direction));
    const double stretch = 1 + kPerspective * length * std::cos(direction);
    const int tipX = footX + shiftX;
    const int tipY = footY + shiftY;

    // Outline: the image's bottom edge and the stretched edge at the tip.
    const QPolygon outline({QPoint(w - 1 + ox, h - 1 + oy), QPoint(ox, h - 1 + oy),
                            QPoint(tipX + int(-fx * w * stretch), tipY),
                            QPoint(tipX + int((1 - fx) * w * stretch), tipY)});
    // The bounding rect of the four corners sizes the output, and its top-left becomes the mask's
    // offset.
    const QRect bounds = outline.boundingRect();
    QImage output(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    output.setOffset(bounds.topLeft());
    output.fill(0);

    // Projection: row 0 is the tip's end and takes the top of the object.
    const int outW = output.width();
    const int outH = output.height();
    const int offsetX = bounds.left();
    // From row 0 (t = 0, tip centre, width stretch x w) to the last row (t near 1, foot centre,
    // width near w), centre and scale change linearly.
    for (int r = 0; r < outH; ++r) {
        const double t = double(r) / outH;
        const double cx = footX + (tipX - footX) * (1 - t);
        const double scale = t + stretch * (1 - t);
        const int xStart = qRound(cx - fx * w * scale - offsetX);
        const int xEnd = qRound(cx - offsetX + scale * (1 - fx) * w);
        const double remaining = double(outH - r) / outH;
        // Source rows are picked quadratically: row 0 takes source row 0 and the middle row takes
        // 0.75 h, so the object's lower part spreads over more output rows near the foot.
        const int sourceRow = int(h * (1 - remaining * remaining));
        QRgb *out = reinterpret_cast<QRgb *>(output.scanLine(r));
        for (int x = xStart; x < xEnd; ++x) {
            const double u = double(x - xStart) / (xEnd - xStart);
            const int sourceColumn = int(u * w);
            // Rounded span ends can run past the output or the source, so such pixels are skipped.
            if (x >= 0 && x < outW && sourceRow >= 0 && sourceRow < h && sourceColumn >= 0
                && sourceColumn < w) {
                const uchar a
                    = alpha[std::size_t(sourceRow) * std::size_t(w) + std::size_t(sourceColumn)];
                // Only alpha is set, with zero colour, which is a valid premultiplied black pixel.
                out[x] = QRgb(a) << 24;
            }
            if (cancelled_.load(std::memory_order_relaxed))
                return;
        }
    }

    // Blur the alpha; the blur itself never looks at its abort flag, so it always finishes.
    tessel::ProcessorGauss<0, 0, 0, 1> blur;
    blur.source = &output;
    blur.destination = &output;
    blur.sigma = float(radius_);
    blur.start(QThread::InheritPriority);
    // Waits in 100 ms slices so a cancel is seen during the blur; the loop ends only once the blur
    // thread has finished, which keeps output alive for it.
    while (!blur.wait(kBlurPollMs)) {
        if (cancelled_)
            blur.abort();
    }
    if (cancelled_)
        return;
    output.setOffset(bounds.topLeft());

    // When the tip lies below the foot, the image is flipped top to bottom, and the offset is set
    // again on the flipped copy.
    if (shiftY > 0) {
        output = output.mirrored(false, true);
        output.setOffset(bounds.topLeft());
    }

    // Only alpha is kept in the mask; emitShadow() applies the tint later.
    const QImage mask = alphaAsGrey(output);
    QMutexLocker lock(&mutex_);
    standingMask_ = mask;
    standingOffset_ = bounds.topLeft();
    dirty_ = false;
}

void Shadow::emitShadow()
{
    QImage shadow;
    QPoint offset;
    // shadowType_ and image_ are read without the lock because they are written only on the GUI
    // thread while the worker is stopped.
    if (shadowType_ != NoShadow && !image_.isNull()) {
        QMutexLocker lock(&mutex_);
        if (shadowType_ == StandingShadow) {
            // Intensity is read at tint time, so setIntensity() changes the shadow without a new
            // mask.
            shadow = tintedShadow(standingMask_, geometry_.intensity);
            offset = standingOffset_;
        } else {
            shadow = tintedShadow(flatMask_, geometry_.intensity);
            offset = geometry_.flatOffset;
        }
    }
    emit shadowReady(shadow, offset);
}

void Shadow::setImage(QImage image)
{
    // The worker reads image_ without the lock, so it is stopped before the assignment.
    stopWorker();
    image_ = image;
    restart();
}

void Shadow::reset()
{
    stopWorker();
    {
        QMutexLocker lock(&mutex_);
        geometry_.direction = kDefaultDirection;
        geometry_.length = kDefaultLength;
        geometry_.intensity = kDefaultIntensity;
        flatMask_ = QImage();
        standingMask_ = QImage();
    }
    shadowType_ = NoShadow;
    // buildKernel() raises dirty_ and recomputes the flat offset with the restored defaults.
    buildKernel(kDefaultRadius);
}

void Shadow::setDirection(qreal direction)
{
    // Clamping comes before the comparison: 7.0 becomes 2 pi and does nothing when the direction
    // is already 2 pi.
    direction = std::clamp(direction, 0.0, twoPi());
    {
        QMutexLocker lock(&mutex_);
        if (direction == geometry_.direction)
            return;
        geometry_.direction = direction;
    }
    updateFlatOffset();
    // A standing shadow's projection depends on the direction, so it needs a new mask; a flat
    // shadow only moves by the offset updated above.
    if (shadowType_ == StandingShadow)
        restart();
    else
        emitShadow();
}

void Shadow::setLength(qreal length)
{
    length = std::clamp(length, 0.0, 1.0);
    {
        QMutexLocker lock(&mutex_);
        if (length == geometry_.length)
            return;
        geometry_.length = length;
    }
    updateFlatOffset();
    if (shadowType_ == StandingShadow)
        restart();
    else
        emitShadow();
}

void Shadow::setIntensity(qreal intensity)
{
    intensity = std::clamp(intensity, 0.0, 1.0);
    {
        QMutexLocker lock(&mutex_);
        if (intensity == geometry_.intensity)
            return;
        geometry_.intensity = intensity;
    }
    // Intensity affects only the tint, for both types, so re-emitting the last mask is enough.
    emitShadow();
}

void Shadow::setFuzziness(int radius)
{
    radius = std::clamp(radius, kMinRadius, kMaxRadius);
    // After clamping, 0 and 1 both mean radius 1, so asking for 0 at radius 1 does nothing.
    if (radius == radius_)
        return;
    stopWorker();
    buildKernel(radius);
    restart();
}

void Shadow::cancel()
{
    // The loops see the flag at their next poll; restart() clears it again before the next run.
    cancelled_ = true;
}

void Shadow::setShadowType(int type)
{
    if (type == shadowType_)
        return;
    // The worker reads shadowType_ without the lock, so it is stopped before the change.
    stopWorker();
    shadowType_ = type;
    restart();
}
