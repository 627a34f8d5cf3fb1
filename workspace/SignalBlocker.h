#pragma once

#include <QObject>
#include <QPointer>

namespace cv {

/// Blocks an object's signals for the life of the guard. On destruction the signals are
/// unblocked again, unless they were already blocked at construction or the object is gone.
/// GUI thread only (like the objects it guards).
class SignalBlocker
{
public:
    explicit SignalBlocker(QObject *object)
        : guarded(object), wasBlocked(object != nullptr && object->signalsBlocked())
    {
        if (object != nullptr)
            object->blockSignals(true);
    }
    ~SignalBlocker()
    {
        if (!guarded.isNull() && !wasBlocked)
            guarded->blockSignals(false);
    }
    SignalBlocker(const SignalBlocker &) = delete;
    SignalBlocker &operator=(const SignalBlocker &) = delete;

private:
    QPointer<QObject> guarded;
    bool wasBlocked;
};

} // namespace cv
