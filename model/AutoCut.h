#pragma once

#include <QMetaObject>
#include <QObject>

class GmModel;
class NyCmdGenerateMask;

/// The automatic cut-out: after every change of the status image or of the blend ratio it
/// cancels the whole-image cut-out still queued or running and submits a fresh one, so that at
/// most one stays alive and a burst of changes leaves only the last one running.
///
/// Owned by the document model; the session start connects cutoutNeededSlot() and the session
/// end disconnects it. The queue owns the commands; this object only watches the last one's
/// destruction (which also follows a refusal by the queue). GUI thread only.
class AutoCut : public QObject
{
    Q_OBJECT

public:
    explicit AutoCut(GmModel *model);
    ~AutoCut() override;

    /// True while a cut-out command is alive.
    bool isBusy() const { return busy_ != 0; }

signals:
    void busyStateChangedTo(bool isBusy);

public slots:
    /// Nothing without a source image or while the queue does not accept commands.
    void cutoutNeededSlot();

private slots:
    void cutoutCmdFinishedSlot();

private:
    GmModel *model_;
    int busy_ = 0;
    NyCmdGenerateMask *running_ = nullptr;
    QMetaObject::Connection runningConnection_;
};
