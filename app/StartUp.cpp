/*
 * Carries a run from the process's arguments to its exit code. run() sets up the logger, installs
 * the allocation-failure handler for the run's lifetime, sets the image memory ceiling from the
 * machine and picks the launch mode. It then hands the application object's whole life to
 * runApplication inside one try block, which turns std::bad_alloc and any other exception into the
 * two exit codes. The locals are destroyed in reverse order, so the previous new-handler is back
 * before the logger goes.
 */
#include "app/StartUp.h"

#include "app/AppLogger.h"
#include "app/CvAppStandAlone.h"
#include "model/ImageMemoryCeiling.h"

#include <cstring>
#include <new>

namespace {

constexpr int gpArgumentCount = 9;
constexpr int controlFileArgumentCount = 3;

// Shared between NewHandlerScope and handleAllocationFailure, which as a plain function pointer
// cannot carry the saved handler itself.
std::new_handler previousHandler = nullptr;

void handleAllocationFailure()
{
    // When the previous handler returns, operator new tries the allocation again.
    if (previousHandler) {
        previousHandler();
        return;
    }
    throw std::bad_alloc();
}

/// Installs the run's allocation-failure handler and puts the previous one back when it goes.
class NewHandlerScope
{
public:
    // std::set_new_handler returns the handler it replaces; that handler is kept for the
    // destructor and for the chain.
    NewHandlerScope() : saved_(std::set_new_handler(&handleAllocationFailure))
    {
        previousHandler = saved_;
    }
    ~NewHandlerScope()
    {
        std::set_new_handler(saved_);
        previousHandler = nullptr;
    }
    NewHandlerScope(const NewHandlerScope &) = delete;
    NewHandlerScope &operator=(const NewHandlerScope &) = delete;

private:
    std::new_handler saved_;
};

int runApplication(int &argc, char **argv, int launchMode, const StartUp::AppFactory &makeApp)
{
    // An empty factory gives a plain CvAppStandAlone.
    std::unique_ptr<CvAppStandAlone> app
        = makeApp ? makeApp(launchMode) : std::make_unique<CvAppStandAlone>(launchMode);
    app->run(argc, argv);
    const int result = app->exec();
    // Output is written only when the event loop returned normally; an exception from exec() skips
    // it.
    app->writeOutput();
    // An exception thrown while the application object is destroyed still reaches run()'s handlers
    // and replaces `result`.
    app.reset();
    return result;
}

} // namespace

int StartUp::launchModeOf(int argc, const char *const *argv)
{
    // argc is checked first, so argv[1] is read only when it exists; "prog --xmlgp file.xml" gives
    // 3.
    if (argc == controlFileArgumentCount && std::strcmp(argv[1], "--xmlgp") == 0)
        return 3;
    if (argc == gpArgumentCount && std::strcmp(argv[1], "--gp") == 0)
        return 2;
    return 0;
}

int StartUp::run(int &argc, char **argv, const AppFactory &makeApp)
{
    AppLogger logger;
    NewHandlerScope newHandler;
    ImageMemoryCeiling::followMachine();
    const int launchMode = launchModeOf(argc, argv);
    try {
        return runApplication(argc, argv, launchMode, makeApp);
    } catch (const std::bad_alloc &) {
        return outOfMemoryExit;
    } catch (...) {
        return failureExit;
    }
}
