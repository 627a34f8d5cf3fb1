#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

/// The questions of the update and news checks: modal information boxes parented by `parent`
/// (null gives a box without parent), titled and worded with the product title, with the window
/// flags of a fixed-size dialog. Each returns once the user has closed its box. GUI thread only.
class UpdateBoxes
{
    Q_DECLARE_TR_FUNCTIONS(UpdateBoxes)

public:
    /// How a question box was closed: by its accept button, or otherwise (its reject button, the
    /// window's close button, Escape).
    enum Answer { Accepted, Declined };

    /// "%1 - New version available": "Download Now" or "Remind Me Later".
    static Answer offerDownload(QWidget *parent, const QString &productTitle);
    /// "%1 - Exiting": the download page opens and the program closes; one OK button.
    static void announceExit(QWidget *parent, const QString &productTitle);
    /// "%1 - News Update": "Yes" or "Remind Me Later".
    static Answer offerNews(QWidget *parent, const QString &productTitle);
};
