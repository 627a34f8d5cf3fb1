// Ten full analyses of one session on a photograph of about one megapixel, the edge contrast
// switched 0, 2, 0, ... between them (each switch changes #maxBits, so each run is full). Label
// numbers keep rising within a session; the time and the peak memory of each analysis must not.
// Reports every analysis on standard error and the first and last as counters.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyInSession.h"
#include "engine/interface/SessionState.h"
#include "testsupport/Photo.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int analyses = 10;
constexpr int divisor = 2; // 2560 x 1600 -> 1280 x 800

/// A resident-set figure of the process in MiB ("VmHWM:" the peak, "VmRSS:" the present), or -1
/// when unknown.
double residentMiB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1.0;
}

/// Processor time of the whole process (all threads) in milliseconds.
double cpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// Starts a new peak: freed memory goes back to the system, so that the allocator's caches do
/// not count, and the resident-set peak becomes the present resident set.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void BM_AlternatingFullAnalyses(benchmark::State &state)
{
    testsupport::Photo photo = testsupport::loadTestPhoto("kite-2560x1600.jpg");
    const int width = (photo.width + divisor - 1) / divisor;
    const int height = (photo.height + divisor - 1) / divisor;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    const NyImage working {width, height, 4 * width, NyFormatRgba8, pixels.data()};
    NyScaleImage(
        working,
        NyImage {photo.width, photo.height, photo.stride(), NyFormatRgba8, photo.bgra.data()});

    std::vector<double> milliseconds, cpu, peaks;
    for (auto _ : state) {
        NyLibrary *library = NyInit();
        NySession *session = NyBeginSession(library, working);
        const classification::SessionState &st = *NyInSession::fromHandle(session)->state;
        for (int i = 0; i < analyses; ++i) {
            NyAnalysisParameters p {session->tolerance, session->inFocusEdgeWidth,
                                    static_cast<unsigned char>(i % 2 == 0 ? 0 : 2),
                                    session->textureFilter};
            NySetAnalysisParameters(session, p);
            resetPeak();
            const double before = residentMiB("VmRSS:");
            const double cpuStart = cpuMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            if (NyAnalyseImage(session, nullptr) != NyOk)
                state.SkipWithError("analysis failed");
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            cpu.push_back(cpuMilliseconds() - cpuStart);
            peaks.push_back(residentMiB("VmHWM:"));
            std::fprintf(stderr,
                         "analysis %2d: edge contrast %d, %8.1f ms (processor %8.1f ms), resident "
                         "%6.1f MiB before, peak %6.1f MiB, level label count %d\n",
                         i + 1, int(p.edgeContrast), milliseconds.back(), cpu.back(), before,
                         peaks.back(), st.levelLabelCount);
        }
        NyFinish(library);
    }
    state.counters["first_ms"] = milliseconds.front();
    state.counters["last_ms"] = milliseconds.back();
    state.counters["first_cpu_ms"] = cpu.front();
    state.counters["last_cpu_ms"] = cpu.back();
    state.counters["first_peak_MiB"] = peaks.front();
    state.counters["last_peak_MiB"] = peaks.back();
}
BENCHMARK(BM_AlternatingFullAnalyses)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
