// Runs the program the way main() does, with the real main window and a scripted user, so that
// the app tests can check what a whole control-file run leaves behind. Update and news requests
// are silenced in the settings before the window is made; nothing touches the network.
//
//   window_driver [driver options] -- [program arguments]
//
// Driver options:
//   --system-settings DIR, --user-settings DIR   where the two settings scopes live
//   --user stroke     once the image is analysed: a Delete Local stroke from --from to --to,
//                     the cut-out awaited, then Ctrl+S
//   --user untouched  once the image is analysed: Ctrl+Q
//   --user placement  launch mode 0 on a photo: once the image is analysed, prints the canvas and
//                     the cut-out's placed rectangle ("startup canvas X,Y WxH cut-out X,Y WxH")
//                     and saves the final picture as startup.jpg in the working folder; then
//                     opens the same photo as File > Open does, and once that is analysed prints
//                     and saves the same as "reopened"; then Ctrl+Q
//   --from X,Y  --to X,Y   the stroke's ends in image pixels
#include "app/AppKeys.h"
#include "app/CvApp.h"
#include "app/CvMainWindow.h"
#include "app/FileHandler.h"
#include "app/StartUp.h"
#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "model/AutoCut.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "workspace/GmTool.h"
#include "workspace/GmZoomWidget.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

/// How long the scripted user waits for the analysis or the cut-out before giving up.
constexpr int patienceMs = 20000;
constexpr int pollMs = 20;
/// How long an unexpected dialog stays open before the driver closes it and ends the run with
/// unexpectedDialogExit.
constexpr qint64 dialogPatienceMs = 1500;
constexpr int unexpectedDialogExit = 70;
/// The run did not end within patienceMs of the scripted key.
constexpr int stillRunningExit = 71;
/// What the script waited for did not come within patienceMs.
constexpr int gaveUpExit = 72;

struct Options
{
    std::string user = "untouched";
    QPoint from;
    QPoint to;
};

Options driverOptions;

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QPoint pointOf(const char *text)
{
    const QStringList parts = QString::fromLatin1(text).split(',');
    return QPoint(parts.value(0).toInt(), parts.value(1).toInt());
}

/// Far ahead: neither the update nor the news request fetches anything during the run.
void silenceRequests()
{
    QSettings settings;
    const uint farAhead = uint(QDateTime::currentDateTime().addYears(1).toSecsSinceEpoch());
    settings.setValue(AppKeys::updatePrefix + "SupressUntil", farAhead);
    settings.setValue(AppKeys::newsPrefix + "SupressUntil", farAhead);
    settings.sync();
}

bool queueIdle()
{
    const NymaskThread *queue = NymaskThread::instance();
    return queue && !queue->isBusy() && queue->queuedCount() == 0;
}

bool analysed()
{
    const SegmentationStuff *image = GmModel::instance().segmentationStuff();
    return queueIdle() && image && image->hasAnalysis();
}

/// Runs `then` once `ready` holds, polling from the event loop; ends the run with gaveUpExit
/// after patienceMs.
void when(std::function<bool()> ready, const QString &what, std::function<void()> then)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, ready, what, then] {
        if (ready()) {
            poll->deleteLater();
            poll->stop();
            print(what);
            then();
        } else if (clock->elapsed() > patienceMs) {
            poll->deleteLater();
            poll->stop();
            print("gave up waiting: " + what);
            QCoreApplication::exit(gaveUpExit);
        }
    });
    poll->start(pollMs);
}

/// The enabled action with `key` among the window's actions.
QAction *actionForKey(QWidget *window, const QKeySequence &key)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->shortcut() == key && action->isEnabled())
            return action;
    }
    return nullptr;
}

void press(QWidget *window, const char *key)
{
    print(QStringLiteral("key %1").arg(QLatin1String(key)));
    // Both keys end the run; one that does not is a failure the test should see at once.
    QTimer::singleShot(patienceMs, QCoreApplication::instance(), [] {
        print("still running after the key");
        QCoreApplication::exit(stillRunningExit);
    });
    if (QAction *action = actionForKey(window, QKeySequence(QLatin1String(key))))
        action->trigger();
    else
        print("no enabled action for the key");
}

void sendMouse(QWidget *canvas, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

/// A left-button drag over the masking canvas between two image points, in small steps.
void stroke(CvMainWindow *window)
{
    auto *canvas = window->findChild<GmZoomWidget *>();
    const CvSourceImage *image = GmModel::instance().sourceImage();
    if (!canvas || !image) {
        print("no canvas or image to stroke");
        return;
    }
    const QRect shown = canvas->imageRectangle();
    const double scale = shown.width() / double(image->size().width());
    const auto onCanvas = [&](QPointF p) { return shown.topLeft() + (p * scale).toPoint(); };
    print("tool " + (GmTool::currentTool() ? GmTool::currentTool()->toolName() : QString()));
    constexpr int steps = 8;
    const QPointF from(driverOptions.from);
    const QPointF to(driverOptions.to);
    sendMouse(canvas, QEvent::MouseButtonPress, onCanvas(from), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        sendMouse(canvas, QEvent::MouseMove, onCanvas(at), Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(canvas, QEvent::MouseButtonRelease, onCanvas(to), Qt::LeftButton, Qt::NoButton);
    print(QStringLiteral("stroke %1,%2 to %3,%4")
              .arg(driverOptions.from.x())
              .arg(driverOptions.from.y())
              .arg(driverOptions.to.x())
              .arg(driverOptions.to.y()));
}

QString pointText(QPointF point)
{
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

QString sizeText(QSizeF size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

/// Prints the canvas and the cut-out's placed rectangle (the offset and size of its rendering,
/// which the cut-out announces once more) after `stage`, and saves the final picture as
/// "<stage>.jpg".
void reportPlacement(CvMainWindow *window, const QString &stage)
{
    auto *composition = window->findChild<GlimWidget *>();
    if (!composition) {
        print("no composition view");
        return;
    }
    CutOutObject *cutOut = composition->cutOutObject();
    QPointF offset;
    QSizeF size;
    const QMetaObject::Connection offsetSeen = QObject::connect(
        cutOut, &CutOutObject::generatedImageOffsetChanged, [&](QPointF at) { offset = at; });
    const QMetaObject::Connection imageSeen
        = QObject::connect(cutOut, &CutOutObject::generatedImageChanged,
                           [&](const QImage &image) { size = image.size(); });
    cutOut->rebuildGeneratedImage();
    QObject::disconnect(offsetSeen);
    QObject::disconnect(imageSeen);
    const QRectF canvas = GlimObject::instance()->canvasRect();
    print(QStringLiteral("%1 canvas %2 %3 cut-out %4 %5")
              .arg(stage, pointText(canvas.topLeft()), sizeText(canvas.size()), pointText(offset),
                   sizeText(size)));
    if (!GlimObject::instance()->saveFinalImage(stage + ".jpg"))
        print("no final picture");
}

/// The start-up photo's placement, then the same photo's after File > Open.
void comparePlacements(CvMainWindow *window)
{
    QPointer<CvMainWindow> guarded(window);
    when(analysed, "analysed", [guarded] {
        if (!guarded)
            return;
        reportPlacement(guarded, "startup");
        FileHandler *files = FileHandler::instance();
        const QStringList arguments = QCoreApplication::arguments();
        if (!files || arguments.size() < 2) {
            print("no photo to open again");
            press(guarded, "Ctrl+Q");
            return;
        }
        // What File > Open does once its dialog has returned the name.
        files->loadImage(arguments.at(1));
        when(analysed, "analysed again", [guarded] {
            if (!guarded)
                return;
            reportPlacement(guarded, "reopened");
            press(guarded, "Ctrl+Q");
        });
    });
}

void playUser(CvMainWindow *window)
{
    if (driverOptions.user == "placement") {
        comparePlacements(window);
        return;
    }
    QPointer<CvMainWindow> guarded(window);
    when(analysed, "analysed", [guarded] {
        if (!guarded)
            return;
        if (driverOptions.user != "stroke") {
            press(guarded, "Ctrl+Q");
            return;
        }
        stroke(guarded);
        when([] { return queueIdle() && !GmModel::instance().isUntouched(); }, "cut out",
             [guarded] {
                 if (guarded)
                     press(guarded, "Ctrl+S");
             });
    });
}

/// The scripted user expects no dialog: one that comes up is named and closed after a short
/// while and the run ends, so that the test sees it instead of waiting for its own time-out.
void closeUnexpectedDialogs()
{
    auto *watch = new QTimer(QCoreApplication::instance());
    auto seen = std::make_shared<QPointer<QWidget>>();
    auto clock = std::make_shared<QElapsedTimer>();
    QObject::connect(watch, &QTimer::timeout, [seen, clock] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != *seen) {
            *seen = modal;
            clock->start();
            return;
        }
        if (!modal || clock->elapsed() < dialogPatienceMs)
            return;
        auto *box = qobject_cast<QMessageBox *>(modal);
        print("unexpected dialog: " + (box ? box->text() : modal->windowTitle()));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        *seen = nullptr;
        // The script cannot go on from here: end the run at once.
        QCoreApplication::exit(unexpectedDialogExit);
    });
    watch->start(pollMs);
}

QWidget *makeMainWindow()
{
    silenceRequests();
    closeUnexpectedDialogs();
    auto *window = new CvMainWindow;
    playUser(window);
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        const std::string option = argv[first];
        if (option == "--system-settings")
            QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, argv[++first]);
        else if (option == "--user-settings")
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, argv[++first]);
        else if (option == "--user")
            driverOptions.user = argv[++first];
        else if (option == "--from")
            driverOptions.from = pointOf(argv[++first]);
        else if (option == "--to")
            driverOptions.to = pointOf(argv[++first]);
    }
    // The program sees its own name followed by what comes after "--".
    argv[first] = argv[0];
    int programArgc = argc - first;
    char **programArgv = argv + first;

    CvApp::setMainWindowFactory(&makeMainWindow);
    CvApp::setImageOpener([](const QString &path) {
        if (FileHandler *files = FileHandler::instance())
            files->loadFile(path);
    });
    const int code = StartUp::run(programArgc, programArgv);
    print(QStringLiteral("exit %1").arg(code));
    return code;
}
