#pragma once

#include <QImage>
#include <QObject>

namespace tessel {
class ProcessorHLSAdjust;
}

/// Prepares the fully highlighted version of one cut-out on a processor thread of its own: the
/// lightness raised by 48 and the saturation by 96 (0 .. 255 scales, clamped), written opaque.
///
/// The constructor starts the adjustment at once; when it has finished, highlitImageDone()
/// carries the result. Deleting the object waits for the processor, and a deleted Highlighter
/// never delivers a result. Lives on the GUI thread: its creator's thread receives the signal.
class Highlighter : public QObject
{
    Q_OBJECT

public:
    Highlighter(const QImage &image, QObject *parent = nullptr);
    /// Aborts the processor and waits for it.
    ~Highlighter() override;

signals:
    void highlitImageDone(QImage image);

private slots:
    void threadDone();

private:
    QImage source_;
    QImage target_;
    tessel::ProcessorHLSAdjust *processor_;
};
