/*
 * Status-image removal command. The handle is captured when the command is made, the engine call
 * checks it, and finish clears and refreshes the display.
 */
#include "model/NyCmdDeleteStatusImage.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/GmStatusArray.h"

#include <QCoreApplication>

NyCmdDeleteStatusImage::NyCmdDeleteStatusImage(GmModel *model)
    : NymaskCommand(
        model, QCoreApplication::translate("NyCmdDeleteStatusImage", "Deleting Status Image...")),
      image_(model->statusArray()->engineStatusImage())
{
    // The handle is already captured by the initializer, so the model can announce a null status
    // image before execute runs.
    model->setStatusImage(nullptr);
}

void NyCmdDeleteStatusImage::execute()
{
    status_ = EngineApi::instance().deleteStatusImage(image_);
}

void NyCmdDeleteStatusImage::finish()
{
    throwIfLibraryFailed(status_);
    model()->setStatusImage(nullptr);
    model()->statusArray()->refresh();
    model()->signalDirtyImageSlot();
}
