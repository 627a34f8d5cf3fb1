#pragma once

#include <functional>
#include <memory>

class CvAppStandAlone;

/// The process's whole run, which main() hands over to: the log, the new-handler, the image memory
/// ceiling (set from the machine's memory), the launch mode, the application object, its run
/// step, the event loop, the output step, and the exit code.
///
/// Every exception that escapes the application object's construction, run step, event loop
/// (CvApplication keeps it and CvApp::exec raises it), output step or destruction ends the run:
/// std::bad_alloc with outOfMemoryExit, anything else with failureExit; nothing is shown or
/// logged, and a failed run writes no output. The allocation-failure handler installed for the
/// run hands over to the one installed before it and raises std::bad_alloc when there was none;
/// the previous one is back when run() returns, on every path.
class StartUp
{
public:
    static constexpr int outOfMemoryExit = 11;
    static constexpr int failureExit = 12;

    /// Makes the application object for a launch mode.
    using AppFactory = std::function<std::unique_ptr<CvAppStandAlone>(int launchMode)>;

    /// 3 for exactly {"--xmlgp", path} after the program name, 2 for "--gp" and exactly seven
    /// further arguments, otherwise 0. Exact, case-sensitive comparison.
    static int launchModeOf(int argc, const char *const *argv);

    /// The run; returns the exit code. `argc` must outlive the call (the toolkit keeps it).
    /// `makeApp` defaults to a plain CvAppStandAlone.
    static int run(int &argc, char **argv, const AppFactory &makeApp = AppFactory());
};
