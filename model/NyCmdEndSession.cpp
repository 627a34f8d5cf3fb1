/*
 * Session-ending command that owns the handed-over images from construction. Execute ends the
 * session and, if it differs, the analysis session. Finish reports an empty undo stack when a
 * first image was given, then destroys both images.
 */
#include "model/NyCmdEndSession.h"

#include "model/CvSourceImage.h"
#include "model/EngineApi.h"
#include "model/GmModel.h"

#include <QCoreApplication>

NyCmdEndSession::NyCmdEndSession(GmModel *model, NySession *session, NySession *analysisSession,
                                 CvSourceImage *first, CvSourceImage *second)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdEndSession", "Ending Session...")),
      session_(session), analysisSession_(analysisSession), first_(first), second_(second)
{
}

NyCmdEndSession::~NyCmdEndSession() = default;

QString NyCmdEndSession::details() const
{
    return handleText(session_) + QStringLiteral(", ") + handleText(analysisSession_);
}

bool NyCmdEndSession::prepare()
{
    return session_ != nullptr || analysisSession_ != nullptr;
}

void NyCmdEndSession::execute()
{
    EngineApi &engine = EngineApi::instance();
    status_ = engine.endSession(session_);
    // Equal handles are ended once. When both are ended, status_ holds only the second result.
    if (analysisSession_ != nullptr && analysisSession_ != session_)
        status_ = engine.endSession(analysisSession_);
}

void NyCmdEndSession::finish()
{
    throwIfLibraryFailed(status_);
    // The report depends only on whether a first image was handed over, not on the session.
    if (first_)
        emit model()->nyUndoStackChanged(0, 0);
    first_.reset();
    second_.reset();
}
