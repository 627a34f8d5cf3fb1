/*
 * Finds crash reports in the report folder, keeps the first one with its companion in a freshly
 * emptied "Event" sub-folder, deletes the others, then tells the user which folder holds the
 * report.
 */
#include "app/ProblemReportCheck.h"

#include "app/AppKeys.h"
#include "app/AppLogger.h"
#include "app/ProductInfo.h"
#include "app/VendorInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

namespace {

const QString eventFolderName = QStringLiteral("Event");

QString tr(const char *text)
{
    return QCoreApplication::translate("ProblemReportCheck", text);
}

/// The "Event" sub-folder, made when missing; empty when it can be neither found nor made.
QString eventFolder(const QDir &reports)
{
    // When the name already exists, mkdir is skipped, and the existing entry may be a plain file.
    if (!reports.exists(eventFolderName) && !reports.mkdir(eventFolderName))
        return QString();
    const QString path = reports.filePath(eventFolderName);
    // A plain file named "Event" fails this test, so the caller moves and deletes nothing.
    return QFileInfo(path).isDir() ? path : QString();
}

void emptyFolder(const QString &path)
{
    QDir folder(path);
    // Only files are removed; any sub-folder inside "Event" stays.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

/// Moves the first report and its companion into `event`; deletes every further report.
void keepFirstReport(QDir reports, const QStringList &names, const QString &event)
{
    const QString keptReport = names.first();
    QFile::rename(reports.filePath(keptReport), event + QLatin1Char('/') + keptReport);
    // The name filter ignores case; the companion's name keeps to the exact extension.
    const QString companion = keptReport.endsWith(AppKeys::reportExtension, Qt::CaseSensitive)
        ? keptReport.chopped(AppKeys::reportExtension.size()) + AppKeys::textExtension
        : QString();
    // For "a.dmp" the companion is "a.txt"; for "a.DMP" it is empty and only the report moves.
    if (!companion.isEmpty() && reports.exists(companion))
        QFile::rename(reports.filePath(companion), event + QLatin1Char('/') + companion);
    // Index 0 was moved above; the list was taken before any move, so every later name still lies
    // in the report folder.
    for (qsizetype index = 1; index < names.size(); ++index)
        reports.remove(names.at(index));
}

void tellUser(QWidget *parent, const QString &folder)
{
    const QString text
        = tr("<p>%1 recently shutdown unexpectedly.<br/>Log files were saved in:</p><p "
             "align='center'><font color='blue'>%2</font></p><p>Please help improve this product "
             "by emailing these files to:</p><p align='center'><font "
             "color='blue'>%3</font></p><p>Thank you.</p>")
              .arg(ProductInfo::instance->title, QDir::toNativeSeparators(folder).toHtmlEscaped(),
                   VendorInfo::instance->problemReportAddress.toHtmlEscaped());
    QMessageBox box(QMessageBox::Information, tr("Problem Reports Detected"), text, QMessageBox::Ok,
                    parent);
    // Rich text is forced so the markup shows, which is why the folder and the address are
    // HTML-escaped above.
    box.setTextFormat(Qt::RichText);
    box.exec();
}

} // namespace

QString problemReportFolder()
{
    return AppLogger::cacheBase() + QStringLiteral("/Corvel3");
}

void checkProblemReports(QWidget *parent)
{
    const QDir reports(problemReportFolder());
    const QStringList names
        = reports.entryList({QStringLiteral("*") + AppKeys::reportExtension},
                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // No report: no folder is made and no box is shown.
    if (names.isEmpty())
        return;

    const QString event = eventFolder(reports);
    if (event.isEmpty()) {
        tellUser(parent, reports.absolutePath());
        return;
    }
    // Emptied before the move because QFile::rename does not overwrite, so an older file of the
    // same name would block it.
    emptyFolder(event);
    keepFirstReport(reports, names, event);
    tellUser(parent, event);
}
