#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

#include <memory>

class CvSourceImage;

/// Ends the image's engine session (and its analysis session when that is another one) and
/// destroys the images handed over with it, whose pixels the session used. Not cancellable.
///
/// The images belong to the command from construction: they are destroyed in the finish step,
/// or with the command when it never gets there (refused, dropped, queue destroyed). With no
/// session handle at all the prepare step answers false and the finish step still releases the
/// images.
class NyCmdEndSession : public NymaskCommand
{
public:
    NyCmdEndSession(GmModel *model, NySession *session, NySession *analysisSession,
                    CvSourceImage *first, CvSourceImage *second);
    ~NyCmdEndSession() override;

    /// The session and analysis session handles, separated by ", ".
    QString details() const override;
    bool prepare() override;
    void execute() override;
    /// Throws Error for a failed library; when a first image was handed over, reports an empty
    /// undo stack; destroys the images.
    void finish() override;
    bool isCancellable() const override { return false; }

private:
    NySession *session_;
    NySession *analysisSession_;
    std::unique_ptr<CvSourceImage> first_;
    std::unique_ptr<CvSourceImage> second_;
    int status_ = 1;
};
