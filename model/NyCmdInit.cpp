#include "model/NyCmdInit.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"
#include "model/NyCmdFinish.h"

#include <QCoreApplication>

NyCmdInit::NyCmdInit(GmModel *model)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdInit", "Initializing...")),
      sessionGeneration_(model->sessionGeneration())
{
}

void NyCmdInit::execute()
{
    library_ = EngineApi::instance().init();
}

void NyCmdInit::finish()
{
    if (library_ != nullptr && model()->sessionGeneration() != sessionGeneration_) {
        // The image was closed before the engine was ready: end this library, which nothing
        // else knows, and leave the model's handle to the image installed since.
        model()->submit(new NyCmdFinish(model(), library_));
        return;
    }
    model()->setLibraryHandle(library_);
}
