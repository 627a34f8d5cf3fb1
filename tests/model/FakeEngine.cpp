/*
 * Stands in for the engine API in tests by recording every call as a "Name(args)" string and
 * answering it with a status scripted per call name. Construction installs this instance through
 * EngineApi::install and destruction installs nullptr. Every entry point funnels through run(),
 * which logs the call, stores or reuses a progress callback, then either parks a held call or
 * replays the configured progress percentages before returning the scripted status. One mutex
 * guards the scripts, logs, hold flags and owned image and session records. To hold a call, a test
 * calls holdNext, triggers the call on another thread, calls waitUntilHeld, then calls release.
 */
#include "model/FakeEngine.h"

#include <chrono>
#include <sstream>

namespace {

// Delay between repeated heldPercent reports while a call is parked in holdCall.
constexpr auto heldReportInterval = std::chrono::milliseconds(1);
constexpr int heldPercent = 50;
// A progress callback reply equal to this value cancels the call, which then returns
// NyErrCancelled.
constexpr int cancelAnswer = 2;

// Pointers are logged only as "h" or "null", so recorded calls do not depend on addresses.
std::string handle(const void *pointer)
{
    return pointer ? "h" : "null";
}

// Comma-joins the arguments with a fold expression: the separator is empty before the first value
// and "," after, so join("h", 640, 480) yields "h,640,480".
template<typename... Args> std::string join(const Args &...args)
{
    std::ostringstream out;
    const char *separator = "";
    ((out << separator << args, separator = ","), ...);
    return out.str();
}

} // namespace

// Owns the pixel buffer that record.data points into; keeping it behind unique_ptr in images_
// keeps the returned NyImage pointer and its data valid while the fake lives.
struct FakeEngine::StatusImage
{
    NyImage record {};
    std::vector<unsigned char> bytes;
};

FakeEngine::FakeEngine()
{
    EngineApi::install(this);
}

FakeEngine::~FakeEngine()
{
    EngineApi::install(nullptr);
}

void FakeEngine::scriptStatus(const std::string &entry, std::vector<NyStatus> statuses)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier queue for this name; each later call with that name consumes one status
    // from the front.
    scripts_[entry] = std::deque<NyStatus>(statuses.begin(), statuses.end());
}

void FakeEngine::setProgressReports(std::vector<int> percentages)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_ = std::move(percentages);
}

void FakeEngine::holdNext(const std::string &entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Arms a hold for the next call with this name only, and resets both flags so a release left
    // over from an earlier hold cannot let the new one through at once.
    held_ = entry;
    holding_ = false;
    released_ = false;
}

bool FakeEngine::waitUntilHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false if the timeout passes before holdCall sets holding_.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return holding_; });
}

void FakeEngine::release()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // released_ stays true until the next holdNext, so holdCall leaves its loop on its next check.
    released_ = true;
    changed_.notify_all();
}

std::vector<std::string> FakeEngine::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeEngine::callNames() const
{
    std::vector<std::string> names;
    // Drops the argument list, so "NyUndo(h)" becomes "NyUndo"; a string with no '(' is kept whole
    // because find returns npos.
    for (const std::string &call : calls())
        names.push_back(call.substr(0, call.find('(')));
    return names;
}

void FakeEngine::clearCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

std::vector<int> FakeEngine::callbackAnswers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

NyLibrary *FakeEngine::library() const
{
    // The handle is only the address of libraryRecord_, a stable non-null value that handle() logs
    // as "h".
    return reinterpret_cast<NyLibrary *>(const_cast<char *>(&libraryRecord_));
}

NyStatus FakeEngine::nextStatus(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto script = scripts_.find(name);
    // Names with no script, or whose queue is used up, succeed with NyOk.
    if (script == scripts_.end() || script->second.empty())
        return NyOk;
    const NyStatus status = script->second.front();
    script->second.pop_front();
    return status;
}

int FakeEngine::answer(NyProgressCallback progress, int percent)
{
    // The callback runs without the mutex held, so it may call back into the fake, such as
    // calls(), without deadlocking.
    const int reply = progress(static_cast<unsigned char>(percent), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(reply);
    return reply;
}

NyStatus FakeEngine::reportAll(NyProgressCallback progress)
{
    std::vector<int> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies the percentages under the lock and reports without it, since answer takes the
        // mutex itself.
        reports = reports_;
    }
    for (int percent : reports) {
        // Reporting stops at the first cancel; later percentages are never sent.
        if (answer(progress, percent) == cancelAnswer)
            return NyErrCancelled;
    }
    return NyOk;
}

NyStatus FakeEngine::holdCall(NyProgressCallback progress)
{
    std::unique_lock<std::mutex> lock(mutex_);
    holding_ = true;
    // Wakes any waitUntilHeld caller.
    changed_.notify_all();
    while (!released_) {
        if (progress) {
            // The mutex is not recursive and answer locks it, so it must be released around the
            // callback.
            lock.unlock();
            const int reply = answer(progress, heldPercent);
            lock.lock();
            if (reply == cancelAnswer) {
                // A cancel from the callback ends the hold without any release.
                holding_ = false;
                return NyErrCancelled;
            }
        }
        // Wakes on release's notify or after the interval, so with a callback the call reports 50
        // about once a millisecond until released or cancelled.
        changed_.wait_for(lock, heldReportInterval);
    }
    holding_ = false;
    return NyOk;
}

NyStatus FakeEngine::run(const std::string &name, const std::string &arguments,
                         NyProgressCallback progress, Reporting reporting)
{
    bool hold = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(name + "(" + arguments + ")");
        // A call that brings its own callback becomes the remembered one; a LastCallback call
        // without one reuses it, so despeckleSelection after select reports through select's
        // callback.
        if (progress)
            lastCallback_ = progress;
        else if (reporting == Reporting::LastCallback)
            progress = lastCallback_;
        // held_ is cleared on match, so only the first matching call is parked.
        if (held_ == name) {
            held_.clear();
            hold = true;
        }
    }
    // The scripted status is consumed before holding or reporting, so a cancelled call still uses
    // up one queued status.
    const NyStatus scripted = nextStatus(name);
    if (hold) {
        const NyStatus heldStatus = holdCall(progress);
        if (heldStatus != NyOk)
            return heldStatus;
    } else if (progress) {
        const NyStatus reported = reportAll(progress);
        if (reported != NyOk)
            return reported;
    }
    // A cancel from progress reporting wins; otherwise the scripted status is returned.
    return scripted;
}

NyLibrary *FakeEngine::init()
{
    // The library handle is returned only when NyInit succeeds.
    return run("NyInit", "", nullptr) == NyOk ? library() : nullptr;
}

NyStatus FakeEngine::finish(NyLibrary *library)
{
    return run("NyFinish", handle(library), nullptr);
}

NyImage *FakeEngine::newStatusImage(NyLibrary *library, NyImage pixels)
{
    if (run("NyNewStatusImage", join(handle(library), pixels.width, pixels.height, pixels.format),
            nullptr)
        != NyOk)
        return nullptr;
    auto image = std::make_unique<StatusImage>();
    // Rows are padded to a multiple of four bytes: width 10 gives stride 12, width 8 gives 8. A
    // negative height yields no rows.
    const int stride = (pixels.width + 3) / 4 * 4;
    image->bytes.assign(std::size_t(stride) * std::size_t(pixels.height > 0 ? pixels.height : 0),
                        NyStatusUnassigned);
    image->record
        = NyImage {pixels.width, pixels.height, stride, NyFormatStatus, image->bytes.data()};
    // The pointer is taken before the unique_ptr moves; the heap object does not move, so it stays
    // valid.
    NyImage *record = &image->record;
    std::lock_guard<std::mutex> lock(mutex_);
    images_.push_back(std::move(image));
    return record;
}

NyStatus FakeEngine::deleteStatusImage(NyImage *image)
{
    return run("NyDeleteStatusImage", handle(image), nullptr);
}

NySession *FakeEngine::beginSession(NyLibrary *library, NyImage image)
{
    if (run("NyBeginSession", join(handle(library), image.width, image.height, image.format),
            nullptr)
        != NyOk)
        return nullptr;
    // A fresh session copies the image size and starts with tolerance 0.49 and in-focus edge width
    // 2.
    auto session = std::make_unique<NySession>();
    *session = NySession {};
    session->width = image.width;
    session->height = image.height;
    session->tolerance = 0.49f;
    session->inFocusEdgeWidth = 2;
    NySession *record = session.get();
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.push_back(std::move(session));
    return record;
}

NyStatus FakeEngine::endSession(NySession *session)
{
    return run("NyEndSession", handle(session), nullptr);
}

NyStatus FakeEngine::setAnalysisParameters(NySession *session, NyAnalysisParameters parameters)
{
    return run("NySetAnalysisParameters",
               join(handle(session), parameters.tolerance, parameters.edgeWidth,
                    int(parameters.edgeContrast), int(parameters.textureFilter)),
               nullptr);
}

NyStatus FakeEngine::analyseImage(NySession *session, NyProgressCallback progress)
{
    const NyStatus status = run("NyAnalyseImage", handle(session), progress);
    // analysed is set only on success with a non-null session.
    if (status == NyOk && session)
        session->analysed = 1;
    return status;
}

NyStatus FakeEngine::select(NySession *session, int scope, NyImage *image, const NyMaskRect *mask,
                            int to, unsigned char from, float strength, NyProgressCallback progress)
{
    return run("NySelect",
               join(handle(session), scope, handle(image), handle(mask), to, int(from), strength),
               progress);
}

NyStatus FakeEngine::setStatus(NySession *session, NyImage *image, const NyMaskRect *source)
{
    return run("NySetStatus", join(handle(session), handle(image), handle(source)), nullptr);
}

NyStatus FakeEngine::despeckleSelection(NySession *session, NyImage *image, unsigned char size)
{
    return run("NyDespeckleSelection", join(handle(session), handle(image), int(size)), nullptr,
               Reporting::LastCallback);
}

NyStatus FakeEngine::autoFill(NySession *session, NyImage *image, const NyMaskRect *area, int mode,
                              float blendWidth)
{
    return run("NyAutoFill", join(handle(session), handle(image), handle(area), mode, blendWidth),
               nullptr);
}

NyStatus FakeEngine::autoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                                    NyProgressCallback progress)
{
    return run("NyAutoComplexAlt", join(handle(session), handle(image), blendWidth), progress);
}

NyStatus FakeEngine::beginUndoStep(NySession *session)
{
    return run("NyBeginUndoStep", handle(session), nullptr);
}

NyStatus FakeEngine::undo(NySession *session)
{
    return run("NyUndo", handle(session), nullptr);
}

NyStatus FakeEngine::redo(NySession *session)
{
    return run("NyRedo", handle(session), nullptr);
}

NyStatus FakeEngine::numAvailableUndo(NySession *session, int *count)
{
    const NyStatus status = run("NyNumAvailableUndo", handle(session), nullptr);
    if (status == NyOk && count)
        *count = undoCount;
    return status;
}

NyStatus FakeEngine::numAvailableRedo(NySession *session, int *count)
{
    const NyStatus status = run("NyNumAvailableRedo", handle(session), nullptr);
    if (status == NyOk && count)
        *count = redoCount;
    return status;
}

NyStatus FakeEngine::clearUndoRedo(NySession *session)
{
    return run("NyClearUndoRedo", handle(session), nullptr);
}

NyStatus FakeEngine::generateMask(NySession *session, const NyMaskRect *rect, NyImage target,
                                  NyImage source, NyImage *image, const void *forcedEdges,
                                  int forcedEdgeCount, float autoBlendWidth, float blendValue,
                                  const void *patches, int patchCount)
{
    return run("NyGenerateMask",
               join(handle(session), handle(rect), target.width, target.height, source.width,
                    source.height, handle(image), handle(forcedEdges), forcedEdgeCount,
                    autoBlendWidth, blendValue, handle(patches), patchCount),
               nullptr, Reporting::LastCallback);
}

NyStatus FakeEngine::scaleImage(NyImage target, NyImage source)
{
    const NyStatus scripted = run(
        "NyScaleImage", join(target.width, target.height, source.width, source.height), nullptr);
    if (scripted != NyOk)
        return scripted;
    // After a successful scripted result the scaling is carried out by NyScaleImage.
    return NyScaleImage(target, source);
}
