#pragma once

// Drives the modal dialogs of widget tests. A dialog's exec() blocks the test until someone
// answers it, so a dialog nobody answers would keep the test waiting until the test runner gives
// up; everything here makes sure that instead the test fails within seconds and goes on.

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/// Answers the modal dialogs that a test's action opens, in order, the way a user would.
///
/// Each step answers the next modal dialog that comes up. A dialog that a nested question covered
/// comes up again when that question is answered and takes the next step too (a save dialog asks
/// whether to replace a file; answered "No", the save dialog is back and wants a step).
/// - chooseFile: a file dialog gets the name typed into its own file-name field and its Open or
///   Save button pressed, so the dialog applies its own rules (default suffix, the question about
///   an existing file, a disabled button for a name it does not take).
/// - cancelFileDialog: a file dialog is cancelled.
/// - press, pressEscape: a message box gets one of its buttons pressed, or the Escape key.
/// - answer<Dialog>: any other dialog (or one of the above) is handed to a callback.
/// Steps run from the event loop of the dialog's own exec(), after it has become the active modal
/// widget; a step may open further modal dialogs (a button that asks a question).
///
/// Nothing can hang: a step that does not fit its dialog (another kind of dialog, a missing or
/// disabled button, no file-name field) fails the test and rejects the dialog at once; a modal
/// dialog that comes up when no step is left fails the test and is rejected at once; a dialog
/// that its step answered but that is still the active modal widget kLeftOpenMs later fails the
/// test and is rejected. Steps never used fail the test when the object is destroyed.
///
/// Several objects may live at once (a fixture's helper inside a test's own); the newest one
/// answers. The process-wide guard (installGuard(), made by the widget suites' main) covers the
/// time when none lives: a modal dialog left open for kLeftOpenMs fails the test and is rejected.
///
/// GUI thread only; needs a QApplication.
class ModalDialogs
{
public:
    /// How long an answered dialog, or one that no object is there to answer, may stay open.
    static constexpr int kLeftOpenMs = 3000;

    /// What a dialog showed when its step came (or when it came with no step left).
    struct Seen
    {
        QString className; ///< the dialog's class, e.g. "QMessageBox"
        QString title;
        QString text; ///< a message box's text; empty for other dialogs
        QStringList buttons; ///< a message box's button texts, in the box's order
        QWidget *parent = nullptr; ///< compare with live widgets only
        Qt::WindowFlags flags;
        QString folder; ///< a file dialog's folder (absolute)
        QString fileName; ///< a file dialog's first selected file before its step
    };

    ModalDialogs();
    ~ModalDialogs();
    ModalDialogs(const ModalDialogs &) = delete;
    ModalDialogs &operator=(const ModalDialogs &) = delete;

    /// A QFileDialog: types `name` (a file name relative to the dialog's folder, or an absolute
    /// path) into the dialog's file-name field and presses its Open or Save button.
    ModalDialogs &chooseFile(const QString &name);
    /// A QFileDialog: presses Cancel.
    ModalDialogs &cancelFileDialog();
    /// A QMessageBox: presses its standard button `button`.
    ModalDialogs &press(QMessageBox::StandardButton button);
    /// A QMessageBox: presses its button labelled `text`.
    ModalDialogs &press(const QString &text);
    /// A QMessageBox: presses the Escape key.
    ModalDialogs &pressEscape();
    /// A dialog of class Dialog (a QObject with Q_OBJECT): `act` does what the user would. To
    /// fail a step from inside `act`, use ADD_FAILURE and leave the dialog open.
    template<class Dialog> ModalDialogs &answer(std::function<void(Dialog &)> act)
    {
        return addStep(
            QString::fromLatin1(Dialog::staticMetaObject.className()),
            [act](QWidget &modal, QString &why) {
                auto *dialog = qobject_cast<Dialog *>(&modal);
                if (dialog == nullptr) {
                    why = QStringLiteral("expected a %1").arg(Dialog::staticMetaObject.className());
                    return false;
                }
                act(*dialog);
                return true;
            });
    }
    /// Any modal widget: `act` answers it and returns true, or returns false when the widget is
    /// not the one it expects (which fails the test and rejects the widget).
    ModalDialogs &answerAny(const QString &description, std::function<bool(QWidget &)> act);

    /// Steps taken so far.
    int answered() const { return next_; }
    /// True when every step has been taken.
    bool allAnswered() const { return next_ == steps_.size(); }
    /// Runs the event loop until every step has been taken or `milliseconds` have passed; returns
    /// allAnswered(). For dialogs that come up later from the event loop.
    bool waitUntilAllAnswered(int milliseconds = 10000);
    /// Every dialog that came up while this object lived, in order.
    const QList<Seen> &seen() const { return seen_; }
    /// The texts of the message boxes among seen(), in order.
    QStringList boxTexts() const;

    /// Starts the process-wide guard for the time when no ModalDialogs object lives. Idempotent.
    static void installGuard();

private:
    class Watch;
    friend class Watch;
    /// Acts on `why` (filled by the step) when the step returns false.
    using Act = std::function<bool(QWidget &modal, QString &why)>;
    struct Step
    {
        QString description;
        Act act;
    };

    ModalDialogs &addStep(const QString &description, Act act);
    /// Called by the watch for the active modal widget on every poll.
    void offer(QWidget &modal);
    void runStep(QPointer<QWidget> modal);
    void failAndClose(QWidget &modal, const QString &why);

    QList<Step> steps_;
    int next_ = 0;
    QList<Seen> seen_;
    /// The dialog of the step taken last, while it is open.
    QPointer<QWidget> answeredDialog_;
    QElapsedTimer answeredAt_;
    /// True from posting a step for the active modal widget until it runs.
    bool stepQueued_ = false;
    /// Receives queued steps, so that none runs after this object is gone.
    QObject context_;
};
