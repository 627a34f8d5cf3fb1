#pragma once

#include <QApplication>
#include <QString>

#include <exception>

/// The toolkit application object of the program.
///
/// It adds two things to QApplication:
/// - File-open requests from the platform (QEvent::FileOpen): the name is kept in pendingFile();
///   while a main window exists, a name ending in ".ctlx" (any case) is read as a new control
///   file, and any other name is opened as an image through the application object's image
///   opener. A control file that cannot be opened is logged and changes nothing; so does one
///   that GasPipe::read refuses (too large, too deep, an output that cannot be created), and a
///   malformed one changes nothing either.
/// - Exceptions never cross the event loop: notify() catches whatever a receiver throws, keeps the
///   first one, and ends the event loop; CvApp::exec raises it again once the loop has returned,
///   so that main() turns it into an exit code.
///
/// GUI thread only.
class CvApplication : public QApplication
{
public:
    /// `argc` must outlive the object (the toolkit keeps a reference to it).
    CvApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /// The name of the last file-open request; empty before one.
    QString pendingFile() const { return pendingFile_; }

    /// True when a receiver has thrown since the last rethrowFailure().
    bool hasFailure() const { return bool(failure_); }
    /// Raises the kept exception (and forgets it); returns when there is none.
    void rethrowFailure();

protected:
    bool event(QEvent *event) override;

private:
    void openRequestedFile(const QString &path);

    QString pendingFile_;
    std::exception_ptr failure_;
};
