#include "compose/Sharpener.h"

#include "compose/processors/ProcessorSharpen.h"

Sharpener::Sharpener(const QImage &image, float sharpness, QObject *parent)
    : QObject(parent), source_(image), target_(image),
      processor_(new tessel::ProcessorSharpen(this))
{
    processor_->source = &source_;
    processor_->destination = &target_;
    processor_->amount = sharpness;
    connect(processor_, &QThread::finished, this, &Sharpener::threadDone);
    // Last, so that the emission's own reads come before the release.
    connect(
        processor_, &QThread::finished, this,
        [this] { runDone_.store(true, std::memory_order_release); }, Qt::DirectConnection);
    processor_->start(QThread::InheritPriority);
}

Sharpener::~Sharpener()
{
    processor_->abort();
    processor_->wait();
    (void)runDone_.load(std::memory_order_acquire);
    delete processor_;
}

void Sharpener::threadDone()
{
    (void)runDone_.load(std::memory_order_acquire);
    emit sharpenImageDone(target_);
}
