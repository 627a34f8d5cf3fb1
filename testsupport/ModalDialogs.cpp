/*
 * A single process-wide Watch polls QApplication::activeModalWidget() every kPollMs and hands the
 * widget to the newest living ModalDialogs object. That object records the widget in seen_ and
 * runs its next step from a queued call. A step that does not fit, a dialog that comes when no
 * step is left, or a dialog still active kLeftOpenMs after its step fails the test and is
 * rejected. When no object lives, the Watch itself rejects a modal widget that stays active for
 * kLeftOpenMs. Each object's next_, answeredDialog_ and stepQueued_ carry its progress from one
 * poll to the next.
 */
#include "testsupport/ModalDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// How often the active modal widget is looked at.
constexpr int kPollMs = 10;

// Builds the text for failure messages from the class name and title, plus the text when the
// widget is a message box, e.g. QMessageBox "Save" saying "Replace it?".
QString describe(const QWidget &modal)
{
    QString text
        = QStringLiteral("%1 \"%2\"").arg(modal.metaObject()->className(), modal.windowTitle());
    if (const auto *box = qobject_cast<const QMessageBox *>(&modal))
        text += QStringLiteral(" saying \"%1\"").arg(box->text());
    return text;
}

// Takes a snapshot for seen_. Text and buttons are filled only for message boxes, and folder and
// fileName only for file dialogs; the other fields stay empty.
ModalDialogs::Seen see(QWidget &modal)
{
    ModalDialogs::Seen seen;
    seen.className = QString::fromLatin1(modal.metaObject()->className());
    seen.title = modal.windowTitle();
    seen.parent = modal.parentWidget();
    seen.flags = modal.windowFlags();
    if (auto *box = qobject_cast<QMessageBox *>(&modal)) {
        seen.text = box->text();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text();
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(&modal)) {
        seen.folder = dialog->directory().absolutePath();
        seen.fileName = dialog->selectedFiles().value(0);
    }
    return seen;
}

/// Closes `modal` as Cancel would, and hides it when it refuses.
void closeModal(QWidget &modal)
{
    // done(Rejected) makes a dialog's exec() return, which unblocks the waiting test. Other modal
    // widgets get close(), which their closeEvent may refuse, so hiding them afterwards still
    // takes them out of the modal stack.
    if (auto *dialog = qobject_cast<QDialog *>(&modal))
        dialog->done(QDialog::Rejected);
    else
        modal.close();
    if (modal.isVisible())
        modal.hide();
}

QString buttonName(QMessageBox::StandardButton button)
{
    // valueToKey gives the enum's key, e.g. "Yes" for QMessageBox::Yes. A value that has no key of
    // its own, such as a combination of flags, gives null, and the number is shown instead.
    const char *key = QMetaEnum::fromType<QMessageBox::StandardButtons>().valueToKey(button);
    return key ? QString::fromLatin1(key) : QString::number(int(button));
}

QString withoutMnemonic(QString text)
{
    // The '&' that marks a mnemonic is dropped, so "&Yes" and "Yes" compare equal.
    return text.remove(QLatin1Char('&'));
}

/// The file dialog's Open or Save button.
QPushButton *acceptButton(QFileDialog &dialog)
{
    // Finds the dialog's button box by its object name. When it is missing, chooseFile reports
    // that the dialog does not fit its step.
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (buttons == nullptr)
        return nullptr;
    return buttons->button(dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                          : QDialogButtonBox::Save);
}

} // namespace

/// The one timer that looks at the active modal widget: it hands it to the newest living
/// ModalDialogs object, or, when none lives, rejects a dialog left open too long.
class ModalDialogs::Watch
{
public:
    // The function-local static makes one Watch per process. Every call runs start(), which
    // creates the timer only while none exists, so both installGuard() and each constructor can
    // call this.
    static Watch &instance()
    {
        static Watch watch;
        watch.start();
        return watch;
    }

    void add(ModalDialogs *script) { scripts_.append(script); }
    void remove(ModalDialogs *script) { scripts_.removeOne(script); }

private:
    void start()
    {
        // The QPointer becomes null once the application deletes the timer, so a later application
        // would get a new one.
        if (!timer_.isNull())
            return;
        // The application object owns the timer, so that it ends before the application does.
        timer_ = new QTimer(QCoreApplication::instance());
        QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
        timer_->start(kPollMs);
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // current_ and since_ measure how long the same widget has been the active modal. A
        // different widget, or none, restarts the clock.
        if (modal != current_) {
            current_ = modal;
            since_.restart();
        }
        if (modal == nullptr)
            return;
        // Only the object registered last is offered the widget; older objects wait until it
        // unregisters.
        if (!scripts_.isEmpty()) {
            scripts_.last()->offer(*modal);
            return;
        }
        // With no object alive, a widget that has been active since t=0 is rejected at 3000 ms.
        // Restarting the clock means that a widget that refuses to close is reported again only
        // after another kLeftOpenMs, not on every poll.
        if (since_.elapsed() >= kLeftOpenMs) {
            ADD_FAILURE() << "The modal " << describe(*modal).toStdString() << " was left open for "
                          << kLeftOpenMs
                          << " ms with no ModalDialogs step to answer it; it is rejected.";
            closeModal(*modal);
            since_.restart();
        }
    }

    QPointer<QTimer> timer_;
    QList<ModalDialogs *> scripts_;
    QPointer<QWidget> current_;
    QElapsedTimer since_;
};

// From now on this object is the newest one, so it is offered the modal widgets until it is
// destroyed or a newer object registers.
ModalDialogs::ModalDialogs()
{
    Watch::instance().add(this);
}

ModalDialogs::~ModalDialogs()
{
    Watch::instance().remove(this);
    // next_ is the index of the first step not yet taken. With three steps and one taken, the
    // descriptions of steps 2 and 3 are reported.
    if (next_ < steps_.size()) {
        QStringList unused;
        for (int i = next_; i < steps_.size(); ++i)
            unused << steps_.at(i).description;
        ADD_FAILURE() << "No modal dialog came up for " << unused.size()
                      << " step(s): " << unused.join(QStringLiteral(", ")).toStdString();
    }
}

void ModalDialogs::installGuard()
{
    // Calling instance() is enough, because it creates and starts the timer.
    Watch::instance();
}

ModalDialogs &ModalDialogs::chooseFile(const QString &name)
{
    // A step returns false and fills `why` when the widget is not what it expects; failAndClose
    // puts `why` into the failure message.
    return addStep(QStringLiteral("choose file \"%1\"").arg(name),
                   [name](QWidget &modal, QString &why) {
                       auto *dialog = qobject_cast<QFileDialog *>(&modal);
                       if (dialog == nullptr) {
                           why = QStringLiteral("expected a QFileDialog");
                           return false;
                       }
                       auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                       QPushButton *button = acceptButton(*dialog);
                       if (field == nullptr || button == nullptr) {
                           why = QStringLiteral("the dialog has no file-name field or no Open or "
                                                "Save button");
                           return false;
                       }
                       // The name goes in before the button's state is read, because the dialog
                       // may disable its button for a name it does not take.
                       field->setText(name);
                       if (!button->isEnabled()) {
                           why = QStringLiteral("its %1 button is disabled for \"%2\"")
                                     .arg(withoutMnemonic(button->text()), field->text());
                           return false;
                       }
                       button->click();
                       return true;
                   });
}

ModalDialogs &ModalDialogs::cancelFileDialog()
{
    return addStep(QStringLiteral("cancel the file dialog"), [](QWidget &modal, QString &why) {
        auto *dialog = qobject_cast<QFileDialog *>(&modal);
        if (dialog == nullptr) {
            why = QStringLiteral("expected a QFileDialog");
            return false;
        }
        // reject() ends the dialog's exec() with Rejected, as its Cancel button would.
        dialog->reject();
        return true;
    });
}

ModalDialogs &ModalDialogs::press(QMessageBox::StandardButton button)
{
    const QString name = buttonName(button);
    return addStep(QStringLiteral("press %1").arg(name),
                   [button, name](QWidget &modal, QString &why) {
                       auto *box = qobject_cast<QMessageBox *>(&modal);
                       if (box == nullptr) {
                           why = QStringLiteral("expected a QMessageBox");
                           return false;
                       }
                       // button() gives null when the box does not have that standard button.
                       QAbstractButton *target = box->button(button);
                       if (target == nullptr) {
                           why = QStringLiteral("the box has no %1 button").arg(name);
                           return false;
                       }
                       target->click();
                       return true;
                   });
}

ModalDialogs &ModalDialogs::press(const QString &text)
{
    return addStep(QStringLiteral("press \"%1\"").arg(text), [text](QWidget &modal, QString &why) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        if (box == nullptr) {
            why = QStringLiteral("expected a QMessageBox");
            return false;
        }
        // Collects the texts of the buttons that did not match for the message, e.g. "the box
        // offers only &Yes, &No".
        QStringList offered;
        for (QAbstractButton *button : box->buttons()) {
            if (withoutMnemonic(button->text()) == withoutMnemonic(text)) {
                button->click();
                return true;
            }
            offered << button->text();
        }
        why = QStringLiteral("the box offers only %1").arg(offered.join(QStringLiteral(", ")));
        return false;
    });
}

ModalDialogs &ModalDialogs::pressEscape()
{
    return addStep(QStringLiteral("press Escape"), [](QWidget &modal, QString &why) {
        if (qobject_cast<QMessageBox *>(&modal) == nullptr) {
            why = QStringLiteral("expected a QMessageBox");
            return false;
        }
        // The key is sent as a key event, so the box itself decides which of its buttons Escape
        // stands for.
        QTest::keyClick(&modal, Qt::Key_Escape);
        return true;
    });
}

ModalDialogs &ModalDialogs::answerAny(const QString &description,
                                      std::function<bool(QWidget &)> act)
{
    // Gives a callback that reports no reason a fixed one.
    return addStep(description, [act](QWidget &modal, QString &why) {
        if (act(modal))
            return true;
        why = QStringLiteral("the step did not take it");
        return false;
    });
}

bool ModalDialogs::waitUntilAllAnswered(int milliseconds)
{
    // qWaitFor keeps the event loop running, so polls and queued steps go on during the wait. It
    // returns whether the condition was met before the time ran out.
    return QTest::qWaitFor([this] { return allAnswered() && !stepQueued_; }, milliseconds);
}

QStringList ModalDialogs::boxTexts() const
{
    QStringList texts;
    // The class name must match exactly, so subclasses of QMessageBox report another name and are
    // left out.
    for (const Seen &dialog : seen_)
        if (dialog.className == QLatin1String("QMessageBox"))
            texts << dialog.text;
    return texts;
}

ModalDialogs &ModalDialogs::addStep(const QString &description, Act act)
{
    // Steps are only ever appended, so they answer dialogs in the order in which they were added.
    steps_.append(Step {description, std::move(act)});
    return *this;
}

void ModalDialogs::offer(QWidget &modal)
{
    // While a step is posted and has not yet run, later polls of the same widget must not post a
    // second one.
    if (stepQueued_)
        return;
    // The dialog answered last is still the active modal. If it was answered at t=0 and is still
    // up at 3000 ms, it fails naming step next_, which is that step's one-based number. The
    // pointer is cleared first, so a widget that stays up anyway counts as a new dialog on the
    // next poll.
    if (answeredDialog_ == &modal) {
        if (answeredAt_.elapsed() >= kLeftOpenMs) {
            answeredDialog_ = nullptr;
            failAndClose(modal,
                         QStringLiteral("step %1 (%2) answered it, but it stayed open for "
                                        "%3 ms")
                             .arg(next_)
                             .arg(steps_.at(next_ - 1).description)
                             .arg(kLeftOpenMs));
        }
        return;
    }
    // A dialog with no step left is still recorded, so seen() shows it.
    if (next_ >= steps_.size()) {
        seen_.append(see(modal));
        failAndClose(modal,
                     steps_.isEmpty() ? QStringLiteral("no step was given for it")
                                      : QStringLiteral("it came after all %1 step(s) "
                                                       "were taken")
                                            .arg(steps_.size()));
        return;
    }
    // The step runs from a posted event rather than from the poll's timer: a timer does not fire
    // again while its own handler runs, and a step may open a nested dialog that needs the poll.
    stepQueued_ = true;
    // The QPointer turns null if the widget is deleted before the posted call runs.
    QPointer<QWidget> target(&modal);
    // Because context_ is the receiver, the posted call is dropped if this object is destroyed
    // first.
    QMetaObject::invokeMethod(
        &context_, [this, target] { runStep(target); }, Qt::QueuedConnection);
}

void ModalDialogs::runStep(QPointer<QWidget> modal)
{
    stepQueued_ = false;
    // Between posting and running, the widget may have closed or been covered by another modal.
    if (modal.isNull() || QApplication::activeModalWidget() != modal)
        return; // the next poll offers what is up now
    seen_.append(see(*modal));
    const Step step = steps_.at(next_);
    // next_ moves on before the step acts, so a nested dialog that the act opens is offered the
    // following step.
    const int number = ++next_;
    answeredDialog_ = modal;
    answeredAt_.restart();
    // When the dialog finishes, answeredDialog_ is cleared, so the same dialog shown again (for
    // example after a nested question) takes a new step rather than counting toward the time
    // limit. The single-shot connection keeps a later run from triggering it twice.
    if (auto *dialog = qobject_cast<QDialog *>(modal.data())) {
        // A dialog run again after it ended is a new dialog for the steps.
        QObject::connect(
            dialog, &QDialog::finished, &context_,
            [this, modal] {
                if (answeredDialog_ == modal)
                    answeredDialog_ = nullptr;
            },
            Qt::SingleShotConnection);
    }
    QString why;
    // The act may run nested event loops, for example a button that opens a question, and more
    // polls and steps run inside them.
    const bool fits = step.act(*modal, why);
    // The act may have destroyed the widget.
    if (modal.isNull())
        return;
    if (!fits) {
        answeredDialog_ = nullptr;
        failAndClose(*modal,
                     QStringLiteral("step %1 (%2) does not fit it: %3")
                         .arg(number)
                         .arg(step.description, why));
    } else if (answeredDialog_ == modal) {
        // A step may wait for the dialog (to be drawn, say); the time allowed starts when it ends.
        answeredAt_.restart();
    }
}

void ModalDialogs::failAndClose(QWidget &modal, const QString &why)
{
    // ADD_FAILURE marks the test as failed but lets it continue, so rejecting the widget lets the
    // blocked exec() return.
    ADD_FAILURE() << "The modal " << describe(modal).toStdString() << ": " << why.toStdString()
                  << "; it is rejected.";
    closeModal(modal);
}
