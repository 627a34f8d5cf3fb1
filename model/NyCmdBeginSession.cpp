/*
 * Session-opening command tied to one model session generation. Prepare checks the generation and
 * gathers the library, workspace pixels and target. Execute begins the engine session. Finish
 * hands the session to the target or, if the model has moved on, queues its end.
 */
#include "model/NyCmdBeginSession.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/NyCmdEndSession.h"
#include "model/SegmentationStuff.h"

#include <QCoreApplication>

NyCmdBeginSession::NyCmdBeginSession(GmModel *model)
    : NymaskCommand(model,
                    QCoreApplication::translate("NyCmdBeginSession", "Beginning Session...")),
      sessionGeneration_(model->sessionGeneration())
{
}

QString NyCmdBeginSession::details() const
{
    return handleText(session_);
}

bool NyCmdBeginSession::prepare()
{
    // A changed generation means the session this command was made for has been closed.
    if (!model()->isSessionCurrent(sessionGeneration_))
        return false;
    library_ = model()->libraryHandle();
    pixels_ = model()->prepareWorkspacePixels();
    target_ = model()->segmentationStuff();
    // Execute reads only this flag, not the guarded pointer.
    targetAlive_ = !target_.isNull();
    return true;
}

void NyCmdBeginSession::execute()
{
    if (!targetAlive_)
        return;
    session_ = EngineApi::instance().beginSession(library_, pixels_);
    if (session_ != nullptr) {
        // The new session's suggested values are kept so that finish can pass them to the model.
        suggested_ = NyAnalysisParameters {session_->tolerance, session_->inFocusEdgeWidth,
                                           session_->edgeContrast, session_->textureFilter};
    }
}

void NyCmdBeginSession::finish()
{
    if (session_ == nullptr)
        return;
    // The generation is checked again here because a close may have happened during execute.
    if (target_.isNull() || !model()->isSessionCurrent(sessionGeneration_)) {
        // The session was closed while this one was being made: nobody will ever use it.
        model()->submit(new NyCmdEndSession(model(), session_, session_, nullptr, nullptr));
        return;
    }
    // The same handle serves as both the editing and the analysis session.
    target_->session = session_;
    target_->analysisSession = session_;
    target_->updateEdgeOverlay();
    model()->sessionBegun(suggested_.tolerance, suggested_.edgeWidth, suggested_.edgeContrast,
                          suggested_.textureFilter);
}
