/*
 * Creates the engine's status image: prepare() copies the library handle and working-resolution
 * pixels on the GUI thread, execute() calls the engine, and finish() installs the result and
 * repaints.
 */
#include "model/NyCmdNewStatusImage.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"

#include <QCoreApplication>

NyCmdNewStatusImage::NyCmdNewStatusImage(GmModel *model)
    : NymaskCommand(
        model, QCoreApplication::translate("NyCmdNewStatusImage", "Creating New Status Image...")),
      sessionGeneration_(model->sessionGeneration())
{
}

bool NyCmdNewStatusImage::prepare()
{
    if (!model()->isSessionCurrent(sessionGeneration_))
        return false;
    library_ = model()->libraryHandle();
    pixels_ = model()->prepareWorkspacePixels();
    prepared_ = true;
    return true;
}

void NyCmdNewStatusImage::execute()
{
    image_ = EngineApi::instance().newStatusImage(library_, pixels_);
}

void NyCmdNewStatusImage::finish()
{
    // finish() also follows a failed prepare(), which prepared_ catches; a session closed since
    // prepare is skipped as well.
    if (!prepared_ || !model()->isSessionCurrent(sessionGeneration_))
        return;
    model()->setStatusImage(image_);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
