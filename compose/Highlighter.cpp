/*
 * Runs a tessel::ProcessorHLSAdjust thread that reads source_ and writes target_, both copies of
 * the given image. The thread's finished signal is forwarded as highlitImageDone(target_).
 */
#include "compose/Highlighter.h"

#include "compose/processors/ProcessorHLSAdjust.h"

namespace {

constexpr std::int16_t kHueOffset = 0;
constexpr std::int16_t kLightnessOffset = 48;
constexpr std::int16_t kSaturationOffset = 96;

} // namespace

Highlighter::Highlighter(const QImage &image, QObject *parent)
    : QObject(parent), source_(image), target_(image),
      processor_(new tessel::ProcessorHLSAdjust(this))
{
    processor_->source = &source_;
    processor_->destination = &target_;
    processor_->hue = kHueOffset;
    processor_->lightness = kLightnessOffset;
    processor_->saturation = kSaturationOffset;
    // finished is emitted on the processor thread, so with this object on its creator's thread the
    // connection is queued and threadDone runs there.
    connect(processor_, &QThread::finished, this, &Highlighter::threadDone);
    processor_->start(QThread::InheritPriority);
}

Highlighter::~Highlighter()
{
    // The processor holds pointers to source_ and target_, so it must stop before those members
    // are destroyed along with the object.
    processor_->abort();
    processor_->wait();
    delete processor_;
}

void Highlighter::threadDone()
{
    emit highlitImageDone(target_);
}
