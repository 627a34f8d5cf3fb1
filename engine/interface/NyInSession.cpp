/*
 * Builds a session over the host's RGBA pixels together with its tuning variables, analysis state
 * and progress sink, and registers it in the handle registry and the library's session set. The
 * destructor frees the outlines and leaves both. publishDirtyRectangle and publishVariables copy
 * engine state into the public record that the host reads. updateAnalysis uses the tuning
 * variables that changed to choose between a full rerun, a partial rerun and no work.
 */
#include "engine/interface/NyInSession.h"

#include "engine/interface/HandleRegistry.h"
#include "engine/interface/NyLibrary.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/Variables.h"

#include <algorithm>

namespace {

tessel::utility::RgbaArray rgbaView(const NyImage &image)
{
    // Each pixel is 4 bytes, so the byte stride divided by 4 is the row step in pixels.
    return tessel::utility::RgbaArray(static_cast<tessel::utility::Rgba8 *>(image.pixels),
                                      blitz::shape(image.height, image.width),
                                      blitz::shape(image.stride / 4, 1), blitz::neverDeleteData);
}

} // namespace

NyInSession::NyInSession(NyLibrary *owner, const NyImage &image, NyProgressCallback callback)
    : NySession{}
    , library(owner)
    , rgba(rgbaView(image))
    , progress(callback, 0, NyInProgress::Cancel::Enabled)
    , progressScope(&progress)
    , state(std::make_unique<classification::SessionState>(rgba))
    , tuning(std::make_unique<nymask::Variables>())
{
    variables = tuning->records();
    variableCount = tuning->count();
    // Defaults follow the longer image side, e.g. a 640 x 480 image passes 640.
    tuning->setDefaults(std::max(image.height, image.width));
    publishVariables();
    tuning->snapshotAll();
    tuning->refreshRecords();
    variables = tuning->records();
    // The analysis state receives the parameters only after the defaults are set and published.
    state->copyParameters(*tuning);

    originX = 0;
    originY = 0;
    width = image.width;
    height = image.height;
    analysed = 0;
    outlines = nullptr;
    outlineCount = 0;
    publishDirtyRectangle();

    // The sink could cancel during construction. Afterwards it restarts from 0 with cancelling
    // turned off.
    progress.reset(NyInProgress::Cancel::Disabled);
    nymask::HandleRegistry::instance().add(handle(), this);
    try {
        library->sessions.insert(this);
    } catch (...) {
        // When the set insert throws, the registry entry is removed so the handle does not resolve
        // to a dead session.
        nymask::HandleRegistry::instance().remove(handle());
        throw;
    }
}

NyInSession::~NyInSession()
{
    releaseOutlines();
    nymask::HandleRegistry::instance().remove(handle());
    library->sessions.erase(this);
    // The sink is a member and is destroyed after this body runs; clearing the flag first stops it
    // from sending a closing 100 % report to the host.
    progress.clearReportAtEnd();
}

NyInSession *NyInSession::fromHandle(NySession *handle)
{
    NyInSession *session = nymask::HandleRegistry::instance().find(handle);
    return session && session->isLive() ? session : nullptr;
}

void NyInSession::publishDirtyRectangle()
{
    if (!state->dirty.isSet()) {
        dirtyX = dirtyY = dirtyWidth = dirtyHeight = 0;
        return;
    }
    // take clears the domain, so a second publish with no new changes writes zeros.
    const tessel::utility::Rect r = state->dirty.take();
    // Dimension 0 is the row (y) and dimension 1 the column (x). Rows 2..5 and columns 10..19 give
    // x 10, y 2, width 10, height 4.
    dirtyX = r.lbound(1);
    dirtyY = r.lbound(0);
    dirtyWidth = r.ubound(1) - r.lbound(1) + 1;
    dirtyHeight = r.ubound(0) - r.lbound(0) + 1;
}

void NyInSession::publishVariables()
{
    tuning->refreshRecords();
    variables = tuning->records();
    const NyAnalysisParameters published = tuning->publishedParameters();
    tolerance = published.tolerance;
    inFocusEdgeWidth = published.edgeWidth;
    edgeContrast = published.edgeContrast;
    textureFilter = published.textureFilter;
}

void NyInSession::rollback()
{
    state->rollback();
}

void NyInSession::updateAnalysis(bool force, tessel::utility::ProgressScope scope)
{
    using V = nymask::Variables;
    const auto changed = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            if (tuning->variable(id).changed())
                return true;
        return false;
    };
    // The feature image follows #maxBits, t% and #texture; the rest follows the others. The edge
    // width is read directly by the edge-width and labels stages, so it counts on its own too.
    const bool full = force || changed({V::MaxBits, V::TexturePercent, V::Texture});
    const bool partial = !full
        && changed({V::ImageTol, V::FeatureTol, V::Focus, V::ColourBits, V::Interpolation,
                    V::Resolution, V::Overlap, V::InFocusEdgeWidth});
    // When nothing relevant changed, only the progress range is completed.
    if (!full && !partial) {
        scope.report(1.0f);
        return;
    }
    state->copyParameters(*tuning);
    // A partial rerun keeps the existing features; only a full one discards them.
    if (full)
        state->invalidateFeatures();
    // The analysis gets the first 80 % of the range, and the report below fills the rest.
    state->runAnalysis(scope.subScope(0.8f));
    scope.report(1.0f);
}

void NyInSession::releaseOutlines()
{
    // Each outline's points are freed before the outer array; with count 0 and a null array
    // nothing is freed.
    for (int i = 0; i < outlineCount; ++i)
        delete[] outlines[i].points;
    delete[] outlines;
    outlines = nullptr;
    outlineCount = 0;
}
