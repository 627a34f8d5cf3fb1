/*
 * Builds the update and news question boxes on QMessageBox. offerDownload and offerNews go through
 * ask(), which adds one accept-role and one reject-role button and compares the clicked button
 * with the accept one. announceExit shows a box with a single OK button. All three boxes share the
 * same fixed-size dialog flags and a title of the form "<product> - <subject>", filled in through
 * tr() and arg().
 */
#include "app/UpdateBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The fixed-size hint keeps the user from resizing any of the boxes.
constexpr Qt::WindowFlags BoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

/// A modal information box with an accept and a reject button; true when the accept button
/// closed it.
bool ask(QWidget *parent, const QString &title, const QString &text, const QString &acceptText,
         const QString &rejectText)
{
    // NoButton starts the box empty, so only the two buttons added next appear.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent, BoxFlags);
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.addButton(rejectText, QMessageBox::RejectRole);
    box.exec();
    // Closing by the reject button, Escape or the window's close button leaves a clicked button
    // that differs from `accept`, or none, so the answer is false.
    return box.clickedButton() == accept;
}

} // namespace

UpdateBoxes::Answer UpdateBoxes::offerDownload(QWidget *parent, const QString &productTitle)
{
    const bool download
        = ask(parent, tr("%1 - New version available").arg(productTitle),
              tr("Your copy of %1 is out of date.\nPlease download the latest version now.")
                  .arg(productTitle),
              tr("Download Now"), tr("Remind Me Later"));
    return download ? Accepted : Declined;
}

void UpdateBoxes::announceExit(QWidget *parent, const QString &productTitle)
{
    QMessageBox box(QMessageBox::Information, tr("%1 - Exiting").arg(productTitle),
                    tr("The download page will be loaded into your web browser,\nand %1 will "
                       "exit automatically ready for you to install the latest version.")
                        .arg(productTitle),
                    QMessageBox::Ok, parent, BoxFlags);
    box.exec();
}

UpdateBoxes::Answer UpdateBoxes::offerNews(QWidget *parent, const QString &productTitle)
{
    const bool read = ask(parent, tr("%1 - News Update").arg(productTitle),
                          tr("Would you like to read the latest %1 news now?").arg(productTitle),
                          tr("Yes"), tr("Remind Me Later"));
    return read ? Accepted : Declined;
}
