#include "model/EngineApi.h"

#include "model/EngineAdapter.h"

#include <atomic>

namespace {

// Read by workers as well; written only while no command runs.
std::atomic<EngineApi *> installedApi {nullptr};

} // namespace

EngineApi &EngineApi::instance()
{
    static EngineAdapter adapter;
    EngineApi *api = installedApi.load();
    return api ? *api : adapter;
}

void EngineApi::install(EngineApi *api)
{
    installedApi = api;
}
