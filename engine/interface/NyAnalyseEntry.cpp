// The analysis entry point.

#include "engine/classification/OutlineExtraction.h"
#include "engine/interface/EntryFrame.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/Variables.h"

namespace {

/// After a cancelled or out-of-memory run: the variables go back to the last completed analysis
/// and the session record shows them again.
void restoreVariables(NyInSession &session)
{
    // Restore, publish, then snapshot again, so the restored values become the new reference
    // before the records the host reads are rebuilt from them.
    session.tuning->restoreAll();
    session.publishVariables();
    session.tuning->snapshotAll();
    session.tuning->refreshRecords();
    session.variables = session.tuning->records();
    session.publishDirtyRectangle();
}

// Restoring can itself fail. No rollback is then possible, so the library is marked failed and the
// fatal or general code replaces the caller's code.
NyStatus abandon(NyInSession &session, NyStatus code)
{
    try {
        restoreVariables(session);
        return code;
    } catch (const std::bad_alloc &) {
        nymask::markLibraryFailed(&session);
        return NyErrOutOfMemoryFatal;
    } catch (...) {
        nymask::markLibraryFailed(&session);
        return NyErrException;
    }
}

void publishOutlines(NyInSession &session)
{
    classification::SessionState &state = *session.state;
    state.outline = {session.tuning->vMdPt(), session.tuning->vSmplf(), session.tuning->vSmth()};
    classification::OutlineRecordArray records = classification::buildOutlineRecords(
        state.segmentation.watershedLabels(), state.segmentation.domain(), state.outline,
        state.segmentation.parameters().imageTol);
    // Hands the built records over into the session's outline fields, which releaseOutlines
    // emptied at the start of the call.
    records.releaseInto(session.outlines, session.outlineCount);
}

} // namespace

extern "C" NyStatus NyAnalyseImage(NySession *handle, NyProgressCallback progress)
{
    NyInSession *session = nullptr;
    if (const NyStatus status = nymask::checkSession(handle, session))
        return status;
    try {
        if (progress)
            session->library->progressCallback = progress;
        session->releaseOutlines();
        // A session that never completed an analysis, or whose last run was cancelled or failed,
        // forces a full update. analysed is cleared so it stays 0 unless this run completes.
        const bool force = session->analysed == 0;
        session->analysed = 0;

        NyInProgress sink(session->library->progressCallback, 0, NyInProgress::Cancel::Enabled);
        try {
            // The analysis reports into the first 90% of the progress range.
            tessel::utility::ProgressScope scope(&sink);
            session->updateAnalysis(force, scope.subScope(0.9f));
        } catch (const NyExCancel &) {
            return abandon(*session, NyErrCancelled);
        } catch (const std::bad_alloc &) {
            return abandon(*session, NyErrOutOfMemory);
        }
        session->analysed = 1;
        publishOutlines(*session);
        session->tuning->snapshotAll();
        session->tuning->refreshRecords();
        session->variables = session->tuning->records();
        session->publishDirtyRectangle();
        return NyOk;
    } catch (...) {
        nymask::markLibraryFailed(session);
        return NyErrException;
    }
}
