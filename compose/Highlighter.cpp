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
    connect(processor_, &QThread::finished, this, &Highlighter::threadDone);
    // Last, so that the emission's own reads come before the release.
    connect(
        processor_, &QThread::finished, this,
        [this] { runDone_.store(true, std::memory_order_release); }, Qt::DirectConnection);
    processor_->start(QThread::InheritPriority);
}

Highlighter::~Highlighter()
{
    processor_->abort();
    processor_->wait();
    (void)runDone_.load(std::memory_order_acquire);
    delete processor_;
}

void Highlighter::threadDone()
{
    (void)runDone_.load(std::memory_order_acquire);
    emit highlitImageDone(target_);
}
