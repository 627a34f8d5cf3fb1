#pragma once

#include <QObject>
#include <QString>

class GmModel;
class NymaskThread;

/// One unit of engine work, run by the command queue (NymaskThread) in three steps: prepare() on
/// the GUI thread, execute() on the queue's worker thread, finish() back on the GUI thread.
///
/// Once submitted, a command belongs to the queue, which destroys it (after its finish step, when
/// it is dropped, when the queue refuses it, or when the queue is destroyed); the submitter never
/// touches it again. Objects handed to a command (a stroke, images) are destroyed by the command.
/// execute() must not throw; finish() may throw Error and nothing else.
class NymaskCommand : public QObject
{
    Q_OBJECT

public:
    /// Thrown by value from finish() when the engine reports a failed library; the queue then
    /// refuses all further work.
    struct Error
    {
        int code = 5; ///< the engine's status for a library in the failed state
        QString message = QStringLiteral("Library Fault");
    };

    /// `model` is the document the command works for; `statusText` the translated text shown
    /// while it runs (such as "Undoing...").
    NymaskCommand(GmModel *model, const QString &statusText);
    ~NymaskCommand() override;

    GmModel *model() const { return model_; }

    /// The status text given at construction.
    virtual QString statusText() const;
    /// For the log: the engine handles the command works on; empty here.
    virtual QString details() const;
    /// GUI thread, before execute(); false skips execute() (finish() still runs). True here.
    virtual bool prepare();
    /// The engine work, on the worker thread. Must not throw.
    virtual void execute() = 0;
    /// GUI thread, after execute() (or after a failed prepare()). May throw Error. Nothing here.
    virtual void finish();
    /// GUI thread, when the command is dropped from the queue without running. Nothing here.
    virtual void discard();
    /// Whether a cancel request may stop or drop the command. True here.
    virtual bool isCancellable() const;
    /// Whether the command counts as a change of the document. True here.
    virtual bool changesDocument() const;
    /// Whether the engine's undo stack changes; the queue then queries the undo and redo counts
    /// after finish(). False here.
    virtual bool changesUndoStack() const;

    /// Set by NymaskThread::submit in mode 1: the command is immune to cancelling while the
    /// engine library is alive.
    bool notCancellable() const { return notCancellable_; }

private:
    friend class NymaskThread;

    GmModel *model_;
    QString statusText_;
    bool notCancellable_ = false;
};
