#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

/// While it lives, fails the test for every modal dialog that stays open longer than
/// `limitMilliseconds` and closes it (a message box through its escape, Cancel, No, Close or OK
/// button, other dialogs rejected), so that a question nobody answers ends the test within seconds
/// instead of waiting in exec(). Use it beside a ModalScript, whose steps answer the expected
/// dialogs at once.
class ModalWatchdog
{
public:
    explicit ModalWatchdog(int limitMilliseconds = 3000) : limit_(limitMilliseconds)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(20);
    }

    /// Texts (or window titles) of the dialogs that had to be closed.
    QStringList leftOpen;

private:
    /// The button that answers "no" to a box: its escape button, else Cancel, No or Close.
    static QAbstractButton *leaveButtonOf(QMessageBox *box)
    {
        if (box->escapeButton())
            return box->escapeButton();
        for (QMessageBox::StandardButton which :
             {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close, QMessageBox::Ok}) {
            if (QAbstractButton *button = box->button(which))
                return button;
        }
        return nullptr;
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != watched_) {
            watched_ = modal;
            clock_.start();
            return;
        }
        if (!modal || clock_.elapsed() < limit_)
            return;
        auto *box = qobject_cast<QMessageBox *>(modal);
        const QString what = box ? box->text() : modal->windowTitle();
        leftOpen.append(what);
        ADD_FAILURE() << "a modal dialog stayed open: " << what.toStdString();
        if (QAbstractButton *leave = box ? leaveButtonOf(box) : nullptr)
            leave->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        watched_ = nullptr;
    }

    int limit_;
    QTimer timer_;
    QElapsedTimer clock_;
    QPointer<QWidget> watched_;
};
