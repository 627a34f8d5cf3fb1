/*
 * Library-ending command for either the model's own library or one given to it. Only the model's
 * own handle is cleared afterwards.
 */
#include "model/NyCmdFinish.h"

#include "model/EngineApi.h"
#include "model/GmModel.h"

#include <QCoreApplication>

NyCmdFinish::NyCmdFinish(GmModel *model)
    : NymaskCommand(model, QCoreApplication::translate("NyCmdFinish", "Finishing..."))
{
}

NyCmdFinish::NyCmdFinish(GmModel *model, NyLibrary *library) : NyCmdFinish(model)
{
    library_ = library;
    modelsLibrary_ = false;
}

bool NyCmdFinish::prepare()
{
    if (modelsLibrary_)
        library_ = model()->libraryHandle();
    return library_ != nullptr;
}

void NyCmdFinish::execute()
{
    status_ = EngineApi::instance().finish(library_);
}

void NyCmdFinish::finish()
{
    // The handle is cleared before the status check, so a failed end still drops the model's
    // handle.
    if (modelsLibrary_)
        model()->setLibraryHandle(nullptr);
    throwIfLibraryFailed(status_);
}
