#pragma once

#include "model/EngineApi.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// A deterministic stand-in for the segmentation engine, installed as EngineApi::instance()
/// while it lives.
///
/// - Call log: every call appends "name(arguments)" (see each entry below), in call order.
/// - Scripted statuses: scriptStatus("select", {2, 0}) makes the next two select calls answer 2
///   then 0; unscripted calls answer 0. For init, newStatusImage and beginSession a non-zero
///   scripted status makes the call answer null.
/// - Progress: every call that has a callback (its own, or for despeckleSelection and
///   generateMask the last one given, as the engine does) reports the percentages of
///   setProgressReports() (default 50 then 100). An answer of 2 ends the call with 2.
/// - Gate: holdNext("analyseImage") makes the next such call wait, reporting 50 % through its
///   callback about every millisecond, until release() or until the callback answers 2 (then the
///   call returns 2). waitUntilHeld() lets the test thread wait for the held call to begin.
///
/// Handles are real records owned by the fake: one library, sessions sized by their image, status
/// images filled with 1 (unassigned). Any thread may call; the log is guarded by a mutex.
class FakeEngine : public EngineApi
{
public:
    FakeEngine();
    ~FakeEngine() override;
    FakeEngine(const FakeEngine &) = delete;
    FakeEngine &operator=(const FakeEngine &) = delete;

    void scriptStatus(const std::string &entry, std::vector<NyStatus> statuses);
    void setProgressReports(std::vector<int> percentages);
    void holdNext(const std::string &entry);
    /// True once a held call is waiting (false after `timeoutMs`).
    bool waitUntilHeld(int timeoutMs = 5000);
    void release();

    std::vector<std::string> calls() const;
    /// The call names only, without arguments.
    std::vector<std::string> callNames() const;
    void clearCalls();
    /// The answers the callback gave so far, in order.
    std::vector<int> callbackAnswers() const;

    NyLibrary *library() const;

    NyLibrary *init() override;
    NyStatus finish(NyLibrary *library) override;
    NyImage *newStatusImage(NyLibrary *library, NyImage pixels) override;
    NyStatus deleteStatusImage(NyImage *image) override;
    NySession *beginSession(NyLibrary *library, NyImage image) override;
    NyStatus endSession(NySession *session) override;
    NyStatus setAnalysisParameters(NySession *session, NyAnalysisParameters parameters) override;
    NyStatus analyseImage(NySession *session, NyProgressCallback progress) override;
    NyStatus select(NySession *session, int scope, NyImage *image, const NyMaskRect *mask, int to,
                    unsigned char from, float strength, NyProgressCallback progress) override;
    NyStatus setStatus(NySession *session, NyImage *image, const NyMaskRect *source) override;
    NyStatus despeckleSelection(NySession *session, NyImage *image, unsigned char size) override;
    NyStatus autoFill(NySession *session, NyImage *image, const NyMaskRect *area, int mode,
                      float blendWidth) override;
    NyStatus autoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                            NyProgressCallback progress) override;
    NyStatus beginUndoStep(NySession *session) override;
    NyStatus undo(NySession *session) override;
    NyStatus redo(NySession *session) override;
    NyStatus numAvailableUndo(NySession *session, int *count) override;
    NyStatus numAvailableRedo(NySession *session, int *count) override;
    NyStatus clearUndoRedo(NySession *session) override;
    NyStatus generateMask(NySession *session, const NyMaskRect *rect, NyImage target,
                          NyImage source, NyImage *image, const void *forcedEdges,
                          int forcedEdgeCount, float autoBlendWidth, float blendValue,
                          const void *patches, int patchCount) override;
    /// Forwards to the engine's own reduction (it touches no library), logged and scriptable.
    NyStatus scaleImage(NyImage target, NyImage source) override;

    /// Undo and redo counts that numAvailableUndo and numAvailableRedo answer.
    int undoCount = 0;
    int redoCount = 0;

private:
    struct StatusImage;
    /// Whether a call without a callback of its own reports through the last one given.
    enum class Reporting { OwnCallback, LastCallback };

    /// Logs the call, then answers its scripted status, holding or reporting as set up.
    NyStatus run(const std::string &name, const std::string &arguments, NyProgressCallback progress,
                 Reporting reporting = Reporting::OwnCallback);
    NyStatus nextStatus(const std::string &name);
    NyStatus reportAll(NyProgressCallback progress);
    NyStatus holdCall(NyProgressCallback progress);
    int answer(NyProgressCallback progress, int percent);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<int> answers_;
    std::map<std::string, std::deque<NyStatus>> scripts_;
    std::vector<int> reports_ {50, 100};
    std::string held_;
    bool holding_ = false;
    bool released_ = false;
    NyProgressCallback lastCallback_ = nullptr;

    char libraryRecord_ = 0;
    std::vector<std::unique_ptr<NySession>> sessions_;
    std::vector<std::unique_ptr<StatusImage>> images_;
};
