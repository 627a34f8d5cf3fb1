#pragma once

#include "compose/WorkerThread.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPoint>

#include <atomic>

/// The drop shadow of the cut-out: its settings, its two kinds of mask and their tinting.
///
/// Two kinds exist. The flat shadow (type 2) is the object's silhouette blurred with a square
/// pyramid kernel of radius `radius` (fuzziness 1 .. 5) and moved at most a tenth of the image
/// size in the shadow's direction. The standing shadow (type 1) is the silhouette projected from
/// the object's foot onto the ground, narrowing with distance, blurred with a Gaussian of sigma
/// `radius`. Direction is in radians, 0 .. 2 pi (0 points down the image, pi / 2 left, pi up,
/// 3 pi / 2 right); length and intensity are factors 0 .. 1. Masks are computed on the worker
/// thread; each finished run emits shadowReady() with the tinted shadow: black with alpha
/// A g / 255, where g is the mask's grey level and A = 40 + round(200 intensity). Intensity
/// changes, and direction and length changes of a flat shadow, re-tint or move the last finished
/// mask at once without a new computation. With type 0 or no image the emitted shadow is a null
/// image at (0, 0).
///
/// Threads: the object lives on the GUI thread, and every slot is for that thread. A slot that
/// changes the image, the type or the kernel first cancels the running computation and waits for
/// it. The masks, their offsets and the values the worker reads while the GUI thread may change
/// them (direction, length, intensity) are handed over under a mutex. shadowReady() is emitted
/// from the worker thread at the end of a run and from the GUI thread otherwise: connect to it
/// with a queued connection. A cancelled run emits nothing. The destructor stops the worker.
class Shadow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int shadowType READ shadowType WRITE setShadowType)

public:
    enum Type { NoShadow = 0, StandingShadow = 1, FlatShadow = 2 };

    static constexpr int kMinRadius = 1;
    static constexpr int kMaxRadius = 5;
    static constexpr int kMaxKernelSize = 2 * kMaxRadius + 1;

    Shadow();
    /// Cancels the running computation and waits for it.
    ~Shadow() override;

    int shadowType() const;
    double direction() const;
    double length() const;
    double intensity() const;
    /// The fuzziness, 1 .. 5.
    int radius() const;

    /// The worker thread's body: computes the mask of the current type when the image is set and
    /// the masks are out of date, then emits the shadow unless the run was cancelled.
    void calculate();

signals:
    /// The tinted shadow (32-bit premultiplied ARGB, or a null image) and its top-left relative
    /// to the cut-out's top-left.
    void shadowReady(QImage shadow, QPoint offset);
    /// A run that computes a mask has started (GUI thread).
    void calculationStarted();
    /// The worker has stopped and no new run is under way (GUI thread).
    void calculationEnded();

public slots:
    /// Cancels, stores the cut-out and computes again.
    void setImage(QImage image);
    /// Cancels, puts back the default settings (direction 4.0, length 0.4, intensity 0.5,
    /// fuzziness 3, no shadow) and drops both masks. The image stays. Emits nothing.
    void reset();
    /// Clamped to 0 .. 2 pi.
    void setDirection(qreal direction);
    /// Clamped to 0 .. 1.
    void setLength(qreal length);
    /// Clamped to 0 .. 1.
    void setIntensity(qreal intensity);
    /// Clamped to 1 .. 5.
    void setFuzziness(int radius);
    /// Asks the running computation to stop; does not wait.
    void cancel();
    void setShadowType(int type);

private slots:
    void emitShadow();

private:
    /// The settings that both threads read: guarded by `mutex_`.
    struct Geometry
    {
        double direction = 0;
        double length = 0;
        double intensity = 0;
        QPoint flatOffset;
    };

    void buildKernel(int radius);
    /// Recomputes the flat offset from the image size, direction, length and radius.
    void updateFlatOffset();
    /// Raises `cancelled_` and waits for the worker.
    void stopWorker();
    /// Stops the worker, marks the masks out of date and starts a new run.
    void restart();
    void calculateFlat();
    void calculateStanding();

    int kernelSize_ = 0;
    int radius_ = 0;
    int kernel_[kMaxKernelSize][kMaxKernelSize] = {};
    float kernelSum_ = 0;
    bool dirty_ = true;
    int shadowType_ = NoShadow;
    QImage image_;

    mutable QMutex mutex_;
    Geometry geometry_;
    QImage flatMask_;
    QImage standingMask_;
    QPoint standingOffset_;

    std::atomic<bool> cancelled_ {false};
    WorkerThread<Shadow> worker_;
};
