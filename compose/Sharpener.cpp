/*
 * Copies the image into source and target and starts a tessel::ProcessorSharpen thread on them at
 * once. When that thread finishes, threadDone emits the target as the result.
 */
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
    processor_->start(QThread::InheritPriority);
}

Sharpener::~Sharpener()
{
    processor_->abort();
    processor_->wait();
    delete processor_;
}

void Sharpener::threadDone()
{
    emit sharpenImageDone(target_);
}
