// The analysis of three photographs at their working sizes, with 1 and with 8 worker threads,
// compared product by product with fingerprints recorded from an earlier build: any change to a
// label, a partition or an outline point shows as a changed hash.
//
// The fingerprints below come from the disabled test PrintFingerprints; run it with
//   engine_tests --gtest_also_run_disabled_tests --gtest_filter='AnalysisFingerprint.DISABLED_*'
// and paste its output over the table only when a change of results is intended.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "platform/ProcessorCount.h"
#include "testsupport/CaseNames.h"
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

/// A product of the analysis in brief: how many values, a count the product carries (classes,
/// regions, outlines; 0 where it has none) and a 64-bit hash of the values in storage order.
struct Fingerprint
{
    // The photo file name and a product name such as "partition 3" or "full outlines" together
    // identify the entry.
    std::string photo;
    std::string product;
    // The number of 32-bit words fed to the hash, not the number of pixels.
    long long values;
    long long count;
    std::uint64_t hash;
};

// All five fields must match; EXPECT_EQ in the fingerprint test relies on this.
bool operator==(const Fingerprint &a, const Fingerprint &b)
{
    return a.photo == b.photo && a.product == b.product && a.values == b.values
        && a.count == b.count && a.hash == b.hash;
}

// Lets gtest print both sides of a failed comparison, with the hash as 0x and 16 hex digits.
std::ostream &operator<<(std::ostream &out, const Fingerprint &f)
{
    // Holds "0x", 16 hex digits and the terminating NUL, which is 19 bytes.
    char hash[24];
    std::snprintf(hash, sizeof hash, "0x%016" PRIx64, f.hash);
    return out << f.photo << " " << f.product << ": " << f.values << " values, count " << f.count
               << ", hash " << hash;
}

// clang-format off
const Fingerprint recorded[] = {
    {"kite-2560x1600.jpg", "features", 6144000, 0, 0xe3c2b3983d7be03eull},
    {"kite-2560x1600.jpg", "partition 0", 1024000, 27574, 0xec024768d2f91f3eull},
    {"kite-2560x1600.jpg", "partition 1", 1024000, 5640, 0x3a9c021aafbd36c1ull},
    {"kite-2560x1600.jpg", "partition 2", 1024000, 1715, 0x0849ede615eae4edull},
    {"kite-2560x1600.jpg", "partition 3", 1024000, 589, 0xa2516ecebe7bf577ull},
    {"kite-2560x1600.jpg", "partition 4", 1024000, 158, 0xdac83df2174313b8ull},
    {"kite-2560x1600.jpg", "partition 5", 1024000, 38, 0x0d03b4b35cdcf940ull},
    {"kite-2560x1600.jpg", "partition 6", 1024000, 8, 0x8e37f820acd4d224ull},
    {"kite-2560x1600.jpg", "gradient", 3097008, 0, 0x65bdcb04aa6960ccull},
    {"kite-2560x1600.jpg", "full fine labels", 1024000, 147, 0xc3a05b2fb3e48fdfull},
    {"kite-2560x1600.jpg", "full level labels", 1024000, 27574, 0x24e77f1c0857a1f7ull},
    {"kite-2560x1600.jpg", "full outlines", 24544, 376, 0x07d96e57c66cc5a2ull},
    {"kite-2560x1600.jpg", "tolerance fine labels", 1024000, 70, 0xef2810e82bcc1bbbull},
    {"kite-2560x1600.jpg", "tolerance level labels", 1024000, 27574, 0x8f090f8a6ca9cca1ull},
    {"kite-2560x1600.jpg", "tolerance outlines", 13998, 166, 0x204e67ab89c35bcfull},
    {"cups-2560x1600.jpg", "features", 6144000, 0, 0x6cd075f83de39120ull},
    {"cups-2560x1600.jpg", "partition 0", 1024000, 60972, 0xb8518174fa5f510bull},
    {"cups-2560x1600.jpg", "partition 1", 1024000, 21704, 0xa5ccd816ff5a5eecull},
    {"cups-2560x1600.jpg", "partition 2", 1024000, 5190, 0x76ff595d7bac5232ull},
    {"cups-2560x1600.jpg", "partition 3", 1024000, 1112, 0x58960928971a06b7ull},
    {"cups-2560x1600.jpg", "partition 4", 1024000, 238, 0xb557dd6d358f58cdull},
    {"cups-2560x1600.jpg", "partition 5", 1024000, 48, 0x8efa4f42b2642661ull},
    {"cups-2560x1600.jpg", "partition 6", 1024000, 7, 0x5295aea1bf6fb554ull},
    {"cups-2560x1600.jpg", "gradient", 3097008, 0, 0x68cb4acb0bdb4ea3ull},
    {"cups-2560x1600.jpg", "full fine labels", 1024000, 294, 0x2f13fcc3016b2971ull},
    {"cups-2560x1600.jpg", "full level labels", 1024000, 60972, 0x2f906c355d95302dull},
    {"cups-2560x1600.jpg", "full outlines", 30333, 793, 0x3b9b778c44d067c1ull},
    {"cups-2560x1600.jpg", "tolerance fine labels", 1024000, 208, 0x212bf91d4a54d59aull},
    {"cups-2560x1600.jpg", "tolerance level labels", 1024000, 60972, 0xb510cf51c2055e69ull},
    {"cups-2560x1600.jpg", "tolerance outlines", 23072, 568, 0xed1815ed003352a4ull},
    {"coffee-600x400.png", "features", 1440000, 0, 0xde6f94cbb0bb4d41ull},
    {"coffee-600x400.png", "partition 0", 240000, 96067, 0xb1f88c3a3568852full},
    {"coffee-600x400.png", "partition 1", 240000, 30124, 0x4b70ba1302cd045bull},
    {"coffee-600x400.png", "partition 2", 240000, 6332, 0xbce5fe413274ba75ull},
    {"coffee-600x400.png", "partition 3", 240000, 1163, 0xca321c90fe24ceabull},
    {"coffee-600x400.png", "partition 4", 240000, 183, 0x65f285c2a17ea1d6ull},
    {"coffee-600x400.png", "partition 5", 240000, 26, 0xa179f180c1bcbb31ull},
    {"coffee-600x400.png", "partition 6", 240000, 5, 0x6bf156a9542bd123ull},
    {"coffee-600x400.png", "gradient", 732048, 0, 0xd1fa3404001231a4ull},
    {"coffee-600x400.png", "full fine labels", 240000, 371, 0x9b62e2e29a404474ull},
    {"coffee-600x400.png", "full level labels", 240000, 96067, 0xe2bfbff970bdd4a4ull},
    {"coffee-600x400.png", "full outlines", 33528, 1008, 0xdd0cd4c990342309ull},
    {"coffee-600x400.png", "tolerance fine labels", 240000, 133, 0xe71fe95e9ddadee8ull},
    {"coffee-600x400.png", "tolerance level labels", 240000, 96067, 0xe063905de542477eull},
    {"coffee-600x400.png", "tolerance outlines", 19172, 332, 0x9343eb4b644a7af6ull},
};
// clang-format on

/// The photographs and the tolerance of the re-analysis that follows the first analysis.
const char *const photos[] = {"kite-2560x1600.jpg", "cups-2560x1600.jpg", "coffee-600x400.png"};
// The tolerance handed to NySetAnalysisParameters for the second analysis of each photo.
constexpr float reanalysisTolerance = 0.3f;
// The recorded table was printed with one thread, so the 8-thread runs must reproduce it bit for
// bit.
const int threadCounts[] = {1, 8};

/// The working divisor the application chooses: the smallest of 1, 2, 4, 8 whose pixel count
/// divided by it is at most four million.
int workingDivisor(int width, int height)
{
    constexpr long long maxWorkingPixels = 4000000;
    const long long pixels = static_cast<long long>(width) * height;
    // For a 2560x1600 photo, 4096000 pixels is over the limit at divisor 1, but 2048000 at divisor
    // 2 is within it, giving a 1280x800 working size of 1024000 pixels.
    for (int divisor : {1, 2, 4})
        if (pixels / divisor <= maxWorkingPixels)
            return divisor;
    // Images that exceed the limit even at divisor 4 use 8 without checking the result against the
    // limit.
    return 8;
}

/// FNV-1a over 32-bit words.
class Hash
{
public:
    void add(std::uint32_t word)
    {
        // Each word is hashed as four bytes, lowest byte first, XORing each byte in before the
        // multiply as FNV-1a does.
        for (int shift = 0; shift < 32; shift += 8) {
            value_ ^= (word >> shift) & 0xFFu;
            value_ *= 0x100000001B3ull;
        }
        ++values_;
    }
    // Floats are hashed by their exact bit pattern, so any change in the last bit of a coordinate
    // changes the hash.
    void add(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(bits);
    }
    std::uint64_t value() const { return value_; }
    long long values() const { return values_; }

private:
    // Every Hash starts from the same FNV-1a offset basis, so equal sequences of words give equal
    // hashes.
    std::uint64_t value_ = 0xCBF29CE484222325ull;
    long long values_ = 0;
};

/// A photograph reduced to its working size, with a library and a session over it.
struct WorkingSession
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    NyLibrary *library = nullptr;
    NySession *session = nullptr;

    explicit WorkingSession(const char *name)
    {
        testsupport::Photo photo = testsupport::loadTestPhoto(name);
        const int divisor = workingDivisor(photo.width, photo.height);
        // Rounds up so that a partial last block still yields a pixel: a width of 601 at divisor 2
        // gives 301.
        width = (photo.width + divisor - 1) / divisor;
        height = (photo.height + divisor - 1) / divisor;
        if (divisor == 1) {
            pixels = photo.bgra;
        } else {
            pixels.resize(std::size_t(width) * std::size_t(height) * 4);
            const NyImage full {photo.width, photo.height, photo.stride(), NyFormatRgba8,
                                photo.bgra.data()};
            // Scales the full photo into the buffer resized just above, with record() describing
            // that buffer at working size.
            EXPECT_EQ(NyScaleImage(record(), full), NyOk);
        }
        library = NyInit();
        // The session is given a record over this object's pixels, so the buffer must not be
        // reallocated while the session lives.
        session = NyBeginSession(library, record());
    }
    // Only the library is finished here; the session is not ended separately.
    ~WorkingSession() { NyFinish(library); }
    // Copying is deleted because two copies would both call NyFinish on one library.
    WorkingSession(const WorkingSession &) = delete;
    WorkingSession &operator=(const WorkingSession &) = delete;

    NyImage record() { return NyImage {width, height, 4 * width, NyFormatRgba8, pixels.data()}; }
    // Reaches the engine's internal state through the public handle.
    classification::SessionState &state() { return *NyInSession::fromHandle(session)->state; }
};

// Each element is converted to uint32 and hashed in iterator order; negative values wrap modulo
// 2^32, and values() ends up equal to the element count.
template<class Array>
Fingerprint ofInts(const std::string &photo, const std::string &product, const Array &a,
                   long long count)
{
    Hash hash;
    for (auto it = a.begin(); it != a.end(); ++it)
        hash.add(static_cast<std::uint32_t>(*it));
    return Fingerprint {photo, product, hash.values(), count, hash.value()};
}

// Each pixel contributes components words, so a 1280x800 feature image with 6 components gives
// 6144000 values; the count is always 0.
template<class PixelArray>
Fingerprint ofPixels(const std::string &photo, const std::string &product, const PixelArray &a,
                     int components)
{
    Hash hash;
    for (auto it = a.begin(); it != a.end(); ++it)
        for (int c = 0; c < components; ++c)
            hash.add(static_cast<std::uint32_t>((*it)(c)));
    return Fingerprint {photo, product, hash.values(), 0, hash.value()};
}

// Each outline adds its point count as one word, followed by 2 * count coordinate values. For the
// kite's full outlines, 24544 values less the 376 count words leaves 24168 coordinates.
Fingerprint ofOutlines(const std::string &photo, const std::string &product,
                       const NySession &session)
{
    Hash hash;
    for (int i = 0; i < session.outlineCount; ++i) {
        const NyOutline &outline = session.outlines[i];
        hash.add(static_cast<std::uint32_t>(outline.count));
        for (int p = 0; p < 2 * outline.count; ++p)
            hash.add(outline.points[p]);
    }
    return Fingerprint {photo, product, hash.values(), session.outlineCount, hash.value()};
}

/// The labels, regions and outlines after an analysis ("full" or "tolerance" for the re-analysis).
void addRegionProducts(std::vector<Fingerprint> &out, const char *photo, const std::string &step,
                       WorkingSession &s)
{
    // Produces names such as "full fine labels", which must match the product strings in the
    // recorded table.
    auto name = [&step](const char *what) { return step + " " + what; };
    classification::SessionState &state = s.state();
    out.push_back(ofInts(photo, name("fine labels"), state.segmentation.fineLabels(),
                         state.segmentation.labelCount()));
    out.push_back(ofInts(photo, name("level labels"), state.levelLabels, state.levelLabelCount));
    out.push_back(ofOutlines(photo, name("outlines"), *s.session));
}

/// Every fingerprinted product of one photograph: after the first analysis the feature image, the
/// partition of every level, the gradient image (with the edge widths), the fine and level labels
/// and the outlines; after a tolerance-only re-analysis the labels and outlines again.
std::vector<Fingerprint> fingerprintsOf(const char *photo, int threads)
{
    // Sets the processor-count override to the case's thread count for the whole of this function
    // and resets it with 0 before returning.
    platform::ProcessorCount::setOverride(threads);
    std::vector<Fingerprint> out;
    WorkingSession s(photo);
    EXPECT_EQ(NyAnalyseImage(s.session, nullptr), NyOk);
    classification::SessionState &state = s.state();

    out.push_back(ofPixels(photo, "features", state.segmentation.featureImage(), 6));
    // Sized to the working image and reused for every level, with each call to partition
    // overwriting it.
    tessel::utility::IntArray classes(s.height, s.width);
    // Levels 0 to 6 give the seven entries "partition 0" to "partition 6"; in the table the class
    // count falls at each step up.
    for (int level = 0; level < 7; ++level) {
        const int count
            = state.colourClasses.partition(level, classes, tessel::utility::ProgressScope());
        out.push_back(ofInts(photo, "partition " + std::to_string(level), classes, count));
    }
    out.push_back(ofPixels(photo, "gradient", state.segmentation.gradientImage(), 3));
    addRegionProducts(out, photo, "full", s);

    // Only the tolerance changes; the other three parameters are copied from the session, so the
    // second analysis differs from the first only there.
    NyAnalysisParameters parameters {reanalysisTolerance, s.session->inFocusEdgeWidth,
                                     s.session->edgeContrast, s.session->textureFilter};
    EXPECT_EQ(NySetAnalysisParameters(s.session, parameters), NyOk);
    EXPECT_EQ(NyAnalyseImage(s.session, nullptr), NyOk);
    addRegionProducts(out, photo, "tolerance", s);

    platform::ProcessorCount::setOverride(0);
    return out;
}

// Keeps the table's order for the photo, because the comparison below pairs entries by index with
// the push order of fingerprintsOf.
std::vector<Fingerprint> recordedFor(const char *photo)
{
    std::vector<Fingerprint> out;
    for (const Fingerprint &f : recorded)
        if (f.photo == photo)
            out.push_back(f);
    return out;
}

struct FingerprintCase
{
    std::string name;
    const char *photo;
    int threads;
};
GLIM_CASE_NAME(FingerprintCase, name);

/// Every photograph with every thread count.
std::vector<FingerprintCase> fingerprintCases()
{
    // Case names take the form "kite-2560x1600.jpg, 1 thread" or "kite-2560x1600.jpg, 8 threads",
    // giving six cases in all.
    std::vector<FingerprintCase> cases;
    for (const char *photo : photos)
        for (const int threads : threadCounts)
            cases.push_back({std::string(photo) + ", " + std::to_string(threads)
                                 + (threads == 1 ? " thread" : " threads"),
                             photo, threads});
    return cases;
}

class AnalysisFingerprint : public ::testing::TestWithParam<FingerprintCase>
{
};

TEST_P(AnalysisFingerprint, EveryProductMatchesTheRecord)
{
    const char *const photo = GetParam().photo;
    const int threads = GetParam().threads;
    const std::vector<Fingerprint> expected = recordedFor(photo);
    // A photo missing from the table would otherwise pass by comparing two empty lists.
    ASSERT_FALSE(expected.empty()) << "no fingerprints recorded for " << photo;
    const std::vector<Fingerprint> actual = fingerprintsOf(photo, threads);
    // The sizes must match before the loop, so that indexing expected by the indices of actual
    // stays in range.
    ASSERT_EQ(actual.size(), expected.size());
    // Each entry is compared separately, so every mismatched product is reported, not just the
    // first one.
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]);
}

INSTANTIATE_TEST_SUITE_P(PhotographsAndThreads, AnalysisFingerprint,
                         ::testing::ValuesIn(fingerprintCases()));

/// Prints the table of fingerprints of the present build (one thread), ready to paste.
TEST(AnalysisFingerprintRecord, DISABLED_PrintFingerprints)
{
    // The printf format reproduces the syntax of a table entry exactly, so the output can be
    // pasted over the recorded table as it stands.
    for (const char *photo : photos)
        for (const Fingerprint &f : fingerprintsOf(photo, 1))
            std::printf("    {\"%s\", \"%s\", %lld, %lld, 0x%016" PRIx64 "ull},\n", f.photo.c_str(),
                        f.product.c_str(), f.values, f.count, f.hash);
}

} // namespace
