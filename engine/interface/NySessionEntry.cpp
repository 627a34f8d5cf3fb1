// Session entry points.

#include "engine/interface/EntryFrame.h"
#include "engine/interface/NyLibrary.h"
#include "engine/interface/Variables.h"

#include <climits>
#include <cstdint>
#include <memory>

namespace {

// Each working-image pixel is four bytes of 8-bit RGBA.
constexpr std::size_t bytesPerRgbaPixel = 4;

/// The working image must be 8-bit RGBA pixels that the session can view: positive sizes, a stride
/// of whole pixels that holds a row, and a byte count that fits in memory.
bool workingImageIsValid(const NyImage &image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.format != NyFormatRgba8)
        return false;
    // A negative stride is refused before the cast to size_t, where it would wrap to a huge value.
    // A row needs stride at least 4 * width, for example 400 for width 100.
    if (image.stride < 0 || std::size_t(image.stride) < bytesPerRgbaPixel * std::size_t(image.width))
        return false;
    if (image.stride % int(bytesPerRgbaPixel) != 0)
        return false;
    // Checks height * stride <= SIZE_MAX by division, so the product itself is never formed and
    // cannot overflow.
    return std::size_t(image.height) <= SIZE_MAX / std::size_t(image.stride);
}

} // namespace

extern "C" NySession *NyBeginSession(NyLibrary *library, NyImage image)
{
    // A bad library or image returns null without marking the library failed.
    if (nymask::checkLibrary(library) != NyOk || !workingImageIsValid(image))
        return nullptr;
    try {
        // The session reports through the library's last progress callback. If construction
        // throws, make_unique frees the memory.
        auto session = std::make_unique<NyInSession>(library, image, library->progressCallback);
        return session.release()->handle();
    } catch (const NyExCancel &) {
        return nullptr;
    } catch (...) {
        library->failed = true;
        return nullptr;
    }
}

extern "C" NyStatus NyEndSession(NySession *handle)
{
    NyInSession *session = nullptr;
    if (const NyStatus status = nymask::checkSession(handle, session))
        return status;
    // Read before the delete, because the session is gone afterwards.
    NyLibrary *library = session->library;
    try {
        // While the session is deleted, progress goes to the library's callback with cancellation
        // disabled.
        NyInProgress sink(library->progressCallback, 0, NyInProgress::Cancel::Disabled);
        delete session;
        return NyOk;
    } catch (...) {
        library->failed = true;
        return NyErrException;
    }
}

extern "C" NyStatus NySetAnalysisParameters(NySession *handle, NyAnalysisParameters parameters)
{
    NyInSession *session = nullptr;
    if (const NyStatus status = nymask::checkSession(handle, session))
        return status;
    try {
        const std::optional<NyAnalysisParameters> applied =
            session->tuning->applyAnalysisParameters(parameters);
        if (!applied)
            return NyErrArgument; // a NaN tolerance is refused; nothing changed
        // The fields take the values tuning actually applied, which may differ from those passed
        // in. The variable records are then refreshed from tuning.
        session->tolerance = applied->tolerance;
        session->inFocusEdgeWidth = applied->edgeWidth;
        session->edgeContrast = applied->edgeContrast;
        session->textureFilter = applied->textureFilter;
        session->variables = session->tuning->records();
        return NyOk;
    } catch (...) {
        // An exception here marks the session's library failed.
        nymask::markLibraryFailed(session);
        return NyErrException;
    }
}
