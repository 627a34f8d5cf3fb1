/*
 * Extends QApplication with two behaviours. notify() catches any exception a receiver throws,
 * keeps the first one and quits the event loop, so that a caller can raise it again later through
 * rethrowFailure(). event() intercepts platform file-open requests and remembers the name. Once a
 * main window exists, it opens the file as an image or rereads it as a control file, chosen by its
 * extension.
 */
#include "app/CvApplication.h"

#include "app/AppKeys.h"
#include "app/AppLogger.h"
#include "app/CvApp.h"
#include "app/GasPipe.h"

#include <QFileOpenEvent>

CvApplication::CvApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool CvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Only the first failure is kept; exceptions thrown while the loop winds down are dropped.
        if (!failure_)
            failure_ = std::current_exception();
        quit();
        return false;
    }
}

void CvApplication::rethrowFailure()
{
    if (!failure_)
        return;
    // The member is cleared before rethrowing, so a second call returns normally.
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
}

bool CvApplication::event(QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    pendingFile_ = static_cast<QFileOpenEvent *>(event)->file();
    CvApp *app = CvApp::instance();
    // Before a main window exists, the name stays only in pendingFile_ and the event goes on to
    // the base class.
    if (!app || !app->mainWindow())
        return QApplication::event(event);
    openRequestedFile(pendingFile_);
    return true;
}

void CvApplication::openRequestedFile(const QString &path)
{
    if (!path.endsWith(AppKeys::controlFileExtension, Qt::CaseInsensitive)) {
        CvApp::instance()->openImage(path);
        return;
    }
    try {
        // The result of read() is not used, and only ControlFileError is caught here; any other
        // exception leaves this method.
        GasPipe::create(path)->read();
    } catch (const ControlFileError &error) {
        // The run goes on with the control file it had: its image paths are unchanged.
        if (AppLogger *logger = AppLogger::instance())
            logger->writeLine(error.what());
    }
}
