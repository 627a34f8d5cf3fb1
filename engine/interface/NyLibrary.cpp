#include "engine/interface/NyLibrary.h"

#include "engine/interface/HandleRegistry.h"
#include "engine/interface/NyInImage.h"
#include "engine/interface/NyInSession.h"

NyLibrary::NyLibrary()
{
    nymask::HandleRegistry::instance().add(this);
}

NyLibrary::~NyLibrary()
{
    releaseAll();
    nymask::HandleRegistry::instance().remove(this);
}

void NyLibrary::releaseAll()
{
    // Each destructor removes its object from the set it is in.
    while (!sessions.empty())
        delete *sessions.begin();
    while (!images.empty())
        delete *images.begin();
}
