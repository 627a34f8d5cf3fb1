// Runs the application's start-up in a process of its own, the way main() does, with failures
// injected at chosen stages and a stand-in main window. The app tests start it and read what it
// prints and writes.
//
//   app_driver [driver options] -- [program arguments]
//
// Driver options:
//   --system-settings DIR, --user-settings DIR   where the two settings scopes live
//   --throw STAGE KIND    STAGE: construct, run, loop, output; KIND: bad_alloc, error
//   --call-new-handler    the run step calls the installed allocation-failure handler
//   --chain-new-handler   a handler installed before the run reports and raises std::runtime_error
//   --close-status N      the stand-in window sets the close status before it closes
//   --paint B,G,R,A       the stand-in window writes this pixel over the second launch image
//   --file-open NAME      a file-open request for NAME is posted once the window exists
//   --no-window           no main-window factory (the loop then needs a quit of its own)
#include "app/CvAppStandAlone.h"
#include "app/CvApplication.h"
#include "app/GasPipe.h"
#include "app/StartUp.h"
#include "model/CvSourceImage.h"
#include "model/ImageMemoryCeiling.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct Options
{
    std::string throwStage;
    std::string throwKind;
    bool callNewHandler = false;
    bool chainNewHandler = false;
    int closeStatus = -1;
    std::string paint;
    std::string fileOpen;
    bool window = true;
};

Options driverOptions;

void maybeThrow(const char *stage)
{
    if (driverOptions.throwStage != stage)
        return;
    if (driverOptions.throwKind == "bad_alloc")
        throw std::bad_alloc();
    throw std::runtime_error(std::string("injected at ") + stage);
}

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void paintSecondImage(CvApp &app)
{
    CvSourceImage *image = app.secondLaunchImage();
    if (!image || driverOptions.paint.empty())
        return;
    const QStringList parts = QString::fromStdString(driverOptions.paint).split(',');
    NyImage pixels = image->engineImage();
    auto *bytes = static_cast<unsigned char *>(pixels.pixels);
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        bytes[i] = static_cast<unsigned char>(parts[i].toInt());
}

QWidget *makeStandInWindow()
{
    print("window opened");
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QTimer::singleShot(0, window, [window] {
        CvApp &app = *CvApp::instance();
        paintSecondImage(app);
        if (!driverOptions.fileOpen.empty()) {
            QFileOpenEvent request(QString::fromStdString(driverOptions.fileOpen));
            QCoreApplication::sendEvent(app.application(), &request);
            print("pendingFile=" + app.application()->pendingFile());
            print("imageIn=" + GasPipe::imageInPath());
            print("imageOut=" + GasPipe::imageOutPath());
        }
        if (driverOptions.closeStatus >= 0)
            app.setCloseStatus(driverOptions.closeStatus);
        window->close();
    });
    return window;
}

class DriverApp : public CvAppStandAlone
{
public:
    explicit DriverApp(int launchMode) : CvAppStandAlone(launchMode) { maybeThrow("construct"); }

    void run(int &argc, char **argv) override
    {
        CvAppStandAlone::run(argc, argv);
        print(QStringLiteral("launchMode=%1").arg(launchMode()));
        print(QStringLiteral("appFont=%1").arg(QApplication::font().pointSizeF()));
        print(QStringLiteral("panelFont=%1").arg(QApplication::font("GmSubWindow").pointSizeF()));
        print("libraryPaths=" + QCoreApplication::libraryPaths().join('|'));
        print(QStringLiteral("style=") + QApplication::style()->metaObject()->className());
        print(QStringLiteral("imageMemoryCeiling=%1 launchBufferCeiling=%2")
                  .arg(qulonglong(ImageMemoryCeiling::bytes()))
                  .arg(qulonglong(launchBufferCeiling())));
        if (const CvSourceImage *first = firstLaunchImage()) {
            print("first=" + first->fileName());
            print("second=" + secondLaunchImage()->fileName());
            const unsigned char *bytes = inputPixels().data();
            print(QStringLiteral("inputBytes=%1,%2,%3,%4")
                      .arg(bytes[0])
                      .arg(bytes[1])
                      .arg(bytes[2])
                      .arg(bytes[3]));
        }
        maybeThrow("run");
        if (driverOptions.callNewHandler)
            std::get_new_handler()();
        if (driverOptions.throwStage == "loop")
            QTimer::singleShot(0, application(), [] { maybeThrow("loop"); });
        if (!driverOptions.window)
            QTimer::singleShot(0, application(), &QCoreApplication::quit);
    }

    void writeOutput() override
    {
        maybeThrow("output");
        CvAppStandAlone::writeOutput();
        print("output step done");
    }
};

void previousHandler()
{
    print("previous handler called");
    throw std::runtime_error("previous handler");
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
        else if (option == "--throw") {
            driverOptions.throwStage = argv[++first];
            driverOptions.throwKind = argv[++first];
        } else if (option == "--call-new-handler")
            driverOptions.callNewHandler = true;
        else if (option == "--chain-new-handler")
            driverOptions.chainNewHandler = true;
        else if (option == "--close-status")
            driverOptions.closeStatus = std::atoi(argv[++first]);
        else if (option == "--paint")
            driverOptions.paint = argv[++first];
        else if (option == "--file-open")
            driverOptions.fileOpen = argv[++first];
        else if (option == "--no-window")
            driverOptions.window = false;
    }
    // The program sees its own name followed by what comes after "--".
    argv[first] = argv[0];
    int programArgc = argc - first;
    char **programArgv = argv + first;

    if (driverOptions.window)
        CvApp::setMainWindowFactory(&makeStandInWindow);
    CvApp::setImageOpener([](const QString &path) { print("openImage=" + path); });
    if (driverOptions.chainNewHandler)
        std::set_new_handler(&previousHandler);
    const std::new_handler before = std::get_new_handler();

    const int code = StartUp::run(programArgc, programArgv, [](int launchMode) {
        return std::unique_ptr<CvAppStandAlone>(new DriverApp(launchMode));
    });

    print(std::get_new_handler() == before ? "new handler restored" : "new handler left behind");
    std::set_new_handler(nullptr);
    return code;
}
