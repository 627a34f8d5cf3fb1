#include "compose/processors/ProcessorJPEG.h"

#include <QBuffer>

#include <cstdlib>

namespace tessel {

namespace {

constexpr int kFirstQuality = 50;
constexpr int kFirstStep = 50;
constexpr int kLowestQuality = 0;
constexpr int kHighestQuality = 100;
/// A fitting file may lie this far below the target (a fraction of it). Single precision on
/// purpose: the comparison uses exactly this float value.
constexpr float kTolerance = 0.02f;

/// True when `size` is no larger than `target` and at most the tolerance below it. A target of
/// 0 never counts as reached, since the relative distance to it is undefined.
bool withinTolerance(quint32 size, quint32 target)
{
    if (target == 0 || size > target)
        return false;
    return static_cast<double>(target - size) / static_cast<double>(target)
        <= static_cast<double>(kTolerance);
}

/// The next step: half the last one's magnitude (at least 1), down when the encoding was too
/// large, up otherwise.
int nextStep(int step, quint32 size, quint32 target)
{
    int magnitude = std::abs(step) / 2;
    if (magnitude == 0)
        magnitude = 1;
    return size > target ? -magnitude : magnitude;
}

} // namespace

ProcessorJPEG::ProcessorJPEG(QObject *parent) : ProcessorThread(parent) { }

ProcessorJPEG::~ProcessorJPEG()
{
    stopAndWait();
}

void ProcessorJPEG::run()
{
    triedQualities_.clear();
    const quint32 target = static_cast<quint32>(targetSize);

    int quality = kFirstQuality;
    int step = kFirstStep;
    int previousStep = kFirstStep;
    quint32 size = 0;
    while (!isAborted()) {
        if (quality < kLowestQuality || quality > kHighestQuality)
            break;
        // Up by one right after down by one: back at a quality already found too large.
        if (step == 1 && previousStep == -1)
            break;
        if (withinTolerance(size, target))
            break;

        encode(quality);
        size = static_cast<quint32>(jpegBytes.size());

        previousStep = step;
        step = nextStep(step, size, target);
        quality += step;
    }

    if (isAborted() || destination == nullptr || jpegBytes.isEmpty())
        return;
    QImage decoded;
    if (decoded.loadFromData(jpegBytes, "JPEG"))
        *destination = decoded;
}

void ProcessorJPEG::encode(int quality)
{
    triedQualities_.append(quality);
    jpegBytes.clear();
    if (source == nullptr)
        return;
    QBuffer buffer(&jpegBytes);
    buffer.open(QIODevice::WriteOnly);
    if (!source->save(&buffer, "JPEG", quality)) {
        buffer.close();
        jpegBytes.clear();
    }
}

} // namespace tessel
