#pragma once

#include <QImage>
#include <QObject>

namespace tessel {
class ProcessorSharpen;
}

/// One sharpening of one cut-out on a processor thread of its own.
///
/// The constructor starts the unsharp mask at once (sigma = `sharpness`); when it has finished,
/// sharpenImageDone() carries the result. Deleting the object aborts the processor and waits for
/// it, so a deleted Sharpener never delivers a result. Lives on the GUI thread: its creator's
/// thread receives the signal.
class Sharpener : public QObject
{
    Q_OBJECT

public:
    Sharpener(const QImage &image, float sharpness, QObject *parent = nullptr);
    /// Aborts the processor and waits for it.
    ~Sharpener() override;

signals:
    void sharpenImageDone(QImage image);

private slots:
    void threadDone();

private:
    QImage source_;
    QImage target_;
    tessel::ProcessorSharpen *processor_;
};
