// dab_survey [--threads N]
//
// Analyses the test photographs at their working sizes at the default "Number of Edges" (tolerance
// 0.49) and at the highest (0.99), and prints per photograph and tolerance the region count, the
// outline count, the largest region, the unassigned pixels that region evaluation found beside
// other unassigned pixels, a hash of the fine labels (to compare thread counts), and how many
// pixels a strength-0 local delete dab of 18 working pixels selects at each of a fixed set of
// places on the objects. A checking tool for the region evaluation, not a user feature.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Working-size cap: the smallest of the divisors 1, 2 and 4 that brings the pixel count down to
// this is used, otherwise 8.
constexpr long long maxWorkingPixels = 4000000;
// Dab width and height in working pixels; selectedBy centres the mask by moving its corner 9
// pixels up and left of the dab.
constexpr int dabDiameter = 18;
const float tolerances[] = {0.49f, 0.99f};

// One probe position; x and y are working-image coordinates, and photo must equal the name passed
// to survey exactly, since rows are picked with strcmp.
struct Dab
{
    const char *photo;
    int x, y;
    const char *what;
};

// Several rows may share a photograph and even a label; each row gives one output line under its
// photograph's line for each tolerance.
const Dab dabs[] = {
    {"rocket.jpg", 153, 384, "lit ground"},
    {"rocket.jpg", 320, 250, "rocket body"},
    {"rocket.jpg", 195, 260, "left service tower"},
    {"rocket.jpg", 452, 270, "right service tower"},
    {"rocket.jpg", 300, 80, "sky"},
    {"rocket.jpg", 40, 200, "left lattice tower"},
    {"rocket.jpg", 320, 416, "launch pad"},
    {"cups-2560x1600.jpg", 690, 600, "blue cup inside"},
    {"cups-2560x1600.jpg", 730, 240, "pink cup inside"},
    {"cups-2560x1600.jpg", 1100, 150, "red cup side"},
    {"cups-2560x1600.jpg", 430, 420, "blue cup inside"},
    {"cups-2560x1600.jpg", 940, 420, "pink cup inside"},
    {"cups-2560x1600.jpg", 560, 300, "dark cup side"},
    {"cups-2560x1600.jpg", 240, 250, "blue cup rim"},
    {"kite-2560x1600.jpg", 860, 280, "kite"},
    {"kite-2560x1600.jpg", 600, 500, "sky"},
    {"kite-2560x1600.jpg", 60, 300, "cloud"},
    {"kite-2560x1600.jpg", 1050, 80, "cloud"},
    {"kite-2560x1600.jpg", 1160, 360, "thin cloud"},
};

// Example: 2560 x 1600 is 4,096,000 pixels, over the cap at 1, so 2 is returned; anything above
// 16,000,000 pixels falls through to 8.
int workingDivisor(int width, int height)
{
    const long long pixels = static_cast<long long>(width) * height;
    for (int divisor : {1, 2, 4})
        if (pixels / divisor <= maxWorkingPixels)
            return divisor;
    return 8;
}

// A photograph reduced to its working size, held as tightly packed 4-byte pixels.
struct Working
{
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    // The record borrows pixels.data() without owning it, so it must be taken after any resize and
    // must not outlive this Working.
    NyImage record() { return NyImage {width, height, 4 * width, NyFormatRgba8, pixels.data()}; }
};

Working workingOf(const char *name)
{
    testsupport::Photo photo = testsupport::loadTestPhoto(name);
    const int divisor = workingDivisor(photo.width, photo.height);
    Working w;
    // Rounded-up division keeps a last partial block: 2560 / 2 gives 1280, while 2561 / 2 gives
    // 1281.
    w.width = (photo.width + divisor - 1) / divisor;
    w.height = (photo.height + divisor - 1) / divisor;
    if (divisor == 1) {
        // No reduction: the photograph's pixels are copied unchanged.
        w.pixels = photo.bgra;
    } else {
        // The buffer is sized before record() is taken, so NyScaleImage writes into storage of the
        // working size.
        w.pixels.resize(std::size_t(w.width) * std::size_t(w.height) * 4);
        NyScaleImage(
            w.record(),
            NyImage {photo.width, photo.height, photo.stride(), NyFormatRgba8, photo.bgra.data()});
    }
    return w;
}

/// Watershed labels shared with no 4-neighbour, or boundary, with another such pixel beside them:
/// the pixels that region evaluation leaves without a region of their own.
long long unassignedBesideUnassigned(const tessel::utility::IntArray &labels,
                                     const tessel::utility::Rect &domain)
{
    // A pixel is kept when it lies in the domain, has a label of at least 1 and shares that label
    // with one of its four neighbours; any position outside the domain counts as not kept.
    auto kept = [&](int r, int c) {
        if (r < domain.lbound(0) || r > domain.ubound(0) || c < domain.lbound(1)
            || c > domain.ubound(1))
            return false;
        const int l = labels(r, c);
        if (l < 1)
            return false;
        auto same = [&](int rr, int cc) {
            return rr >= domain.lbound(0) && rr <= domain.ubound(0) && cc >= domain.lbound(1)
                && cc <= domain.ubound(1) && labels(rr, cc) == l;
        };
        return same(r - 1, c) || same(r + 1, c) || same(r, c - 1) || same(r, c + 1);
    };
    // A pixel is counted when it is not kept and at least one neighbour is not kept. So a not-kept
    // pixel on the domain edge always counts, because its outside neighbour is not kept, while one
    // whose four neighbours are all kept does not.
    long long n = 0;
    for (int r = domain.lbound(0); r <= domain.ubound(0); ++r)
        for (int c = domain.lbound(1); c <= domain.ubound(1); ++c)
            if (!kept(r, c)
                && (!kept(r - 1, c) || !kept(r + 1, c) || !kept(r, c - 1) || !kept(r, c + 1)))
                ++n;
    return n;
}

// Mixes in each element's four bytes, lowest first, so the hash depends only on the label values
// and their iteration order, not on host byte order; equal labels from two thread counts give
// equal hashes.
std::uint64_t hashOf(const tessel::utility::IntArray &a)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto word = static_cast<std::uint32_t>(*it);
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (word >> shift) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

/// The painted pixels of a round dab of the given diameter centred on (x, y).
std::vector<std::uint8_t> dabMask(int diameter)
{
    std::vector<std::uint8_t> mask(std::size_t(diameter) * std::size_t(diameter), 0);
    // For diameter 18 the centre is 8.5 and the radius 9, so a pixel is in when its squared
    // distance is at most 81. Row 0 has dy² = 72.25, leaving dx² ≤ 8.75, which admits x = 6 to 11:
    // six pixels.
    const double centre = (diameter - 1) / 2.0;
    const double radius = diameter / 2.0;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x)
            if ((x - centre) * (x - centre) + (y - centre) * (y - centre) <= radius * radius)
                mask[std::size_t(y) * std::size_t(diameter) + std::size_t(x)] = 1;
    return mask;
}

long long selectedBy(NySession *session, NyImage *image, const Dab &dab, int width, int height)
{
    // The mask is rebuilt on each call; the rect's corner at (x - 9, y - 9) centres it on the dab,
    // and its stride equals the diameter.
    std::vector<std::uint8_t> mask = dabMask(dabDiameter);
    const NyMaskRect rect {
        dab.x - dabDiameter / 2, dab.y - dabDiameter / 2,
        NyImage {dabDiameter, dabDiameter, dabDiameter, NyFormatStatus, mask.data()}};
    // The selection gets its own undo step so that NyUndo below removes exactly this dab and the
    // next dab starts from the same status image.
    NyBeginUndoStep(session);
    // A failed selection yields -1, which survey prints in place of a count.
    if (NySelect(session, 1, image, &rect, NyStatusDelete, 1 | 4 | 8, 0.0f, nullptr) != NyOk)
        return -1;
    long long n = 0;
    // Scans the whole working image row by row with the status image's own stride, counting pixels
    // whose status is delete after the dab.
    const auto *status = static_cast<const std::uint8_t *>(image->pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (status[std::size_t(y) * std::size_t(image->stride) + std::size_t(x)]
                == NyStatusDelete)
                ++n;
    NyUndo(session);
    return n;
}

void survey(const char *photo)
{
    Working w = workingOf(photo);
    // Each tolerance gets a fresh library, session and status image, so nothing from the other
    // tolerance's analysis carries over.
    for (float tolerance : tolerances) {
        NyLibrary *library = NyInit();
        NySession *session = NyBeginSession(library, w.record());
        NyImage *image = NyNewStatusImage(library, w.record());
        // A reference into the session's state, taken now but read only after NyAnalyseImage
        // succeeds.
        classification::SessionState &state = *NyInSession::fromHandle(session)->state;
        // Only the tolerance changes; the other three parameters are read back from the session.
        NySetAnalysisParameters(session,
                                NyAnalysisParameters {tolerance, session->inFocusEdgeWidth,
                                                      session->edgeContrast,
                                                      session->textureFilter});
        // The watershed labels before region evaluation: analyse once without regions, then
        // again with them (only the labels and regions re-run).
        long long loose = 0;
        {
            // A separate library keeps the main session's analysis untouched; it is finished
            // before the main analysis runs, so its memory is released first.
            NyLibrary *plainLibrary = NyInit();
            NySession *plain = NyBeginSession(plainLibrary, w.record());
            NySetAnalysisParameters(plain,
                                    NyAnalysisParameters {1.0f, plain->inFocusEdgeWidth,
                                                          plain->edgeContrast,
                                                          plain->textureFilter});
            NyAnalyseImage(plain, nullptr);
            NySetAnalysisParameters(plain,
                                    NyAnalysisParameters {tolerance, plain->inFocusEdgeWidth,
                                                          plain->edgeContrast,
                                                          plain->textureFilter});
            classification::SessionState &ps = *NyInSession::fromHandle(plain)->state;
            // The state takes the session's tuning after the new tolerance has been set, and only
            // then is the segmentation updated and its watershed labels counted.
            ps.copyParameters(*NyInSession::fromHandle(plain)->tuning);
            tessel::utility::ProgressScope scope;
            ps.segmentation.update(scope);
            loose = unassignedBesideUnassigned(ps.segmentation.watershedLabels(),
                                               ps.segmentation.domain());
            NyFinish(plainLibrary);
        }
        // On failure this tolerance prints one line and is skipped once its library is finished.
        if (NyAnalyseImage(session, nullptr) != NyOk) {
            std::printf("%s: analysis failed\n", photo);
            NyFinish(library);
            continue;
        }
        const auto &fine = state.segmentation.fineLabels();
        // Pixel count per fine label value; the largest count is the size in pixels of the largest
        // region.
        std::map<int, long long> sizes;
        for (auto it = fine.begin(); it != fine.end(); ++it)
            ++sizes[*it];
        long long largest = 0;
        for (const auto &entry : sizes)
            largest = std::max(largest, entry.second);
        std::printf("%s tol %.2f: %d regions, %d outlines, largest region %lld, unassigned beside "
                    "unassigned %lld, fine hash 0x%016" PRIx64 "\n",
                    photo, double(tolerance), state.segmentation.labelCount(),
                    session->outlineCount, largest, loose, hashOf(fine));
        // Only rows whose photo name matches this photograph are probed; each probe is undone, so
        // the probes are independent of each other.
        for (const Dab &dab : dabs)
            if (std::strcmp(dab.photo, photo) == 0)
                std::printf("  dab (%d, %d) %s: %lld\n", dab.x, dab.y, dab.what,
                            selectedBy(session, image, dab, w.width, w.height));
        // Flushes so each tolerance's lines appear before the next, slower analysis starts.
        std::fflush(stdout);
        NyFinish(library);
    }
}

} // namespace

// Only the exact form --threads N is recognised; any other arguments are ignored and the default
// processor count is kept.
int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--threads") == 0)
        platform::ProcessorCount::setOverride(std::atoi(argv[2]));
    for (const char *photo : {"rocket.jpg", "cups-2560x1600.jpg", "kite-2560x1600.jpg"})
        survey(photo);
    return 0;
}
