/*
 * Registers the main-window factory and image opener with CvApp, then returns StartUp::run's exit
 * code.
 */
#include "app/CvApp.h"
#include "app/CvMainWindow.h"
#include "app/FileHandler.h"
#include "app/StartUp.h"

int main(int argc, char **argv)
{
    CvApp::setMainWindowFactory([] { return new CvMainWindow; });
    CvApp::setImageOpener([](const QString &path) {
        // Without a file handler the path is dropped.
        if (FileHandler *files = FileHandler::instance())
            files->loadFile(path);
    });
    return StartUp::run(argc, argv);
}
