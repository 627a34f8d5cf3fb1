// engine_harness PHOTO MARKS OUTPUT [--format 1|2|3] [--preview X,Y,W,H] [--threads N]
//
// Runs the engine the way the application does: chooses the working divisor, reduces the
// photograph, analyses it, applies the marks (white keep, black delete, grey 128 blend, anything
// else unassigned) at working resolution, generates the cut-out at full resolution and writes it as
// an RGBA PNG. Prints one JSON line with the time of each step in milliseconds, the working size
// and divisor, and the peak memory. A benchmark and checking tool, not a user feature.

#include "engine/interface/NyEngine.h"
#include "platform/ProcessorCount.h"
#include "testsupport/Photo.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Working-size cap used by chooseDivisor.
constexpr long long maxWorkingPixels = 4000000;

// Parsed command line; format holds an engine format code, preview is set only by --preview, and
// threads 0 leaves the processor count alone.
struct Options
{
    std::string photo, marks, output;
    int format = NyFormatRgba8;
    bool preview = false;
    int previewX = 0, previewY = 0, previewW = 0, previewH = 0;
    int threads = 0;
};

// Prints the message and the usage line to standard error and ends the process with status 2,
// which differs from the 1 that main returns when a step fails.
[[noreturn]] void usage(const char *message)
{
    std::fprintf(stderr,
                 "engine_harness: %s\nusage: engine_harness PHOTO MARKS OUTPUT [--format 1|2|3] "
                 "[--preview X,Y,W,H] [--threads N]\n",
                 message);
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    std::vector<std::string> positional;
    // Options and positional arguments may come in any order; only arguments that start with --
    // are treated as options.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as the option's value, moving i past it; an option with no
        // value after it ends in usage.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--format") {
            // atoi gives 0 for text that is not a number, so such text is rejected along with any
            // value outside 1 to 3.
            o.format = std::atoi(value().c_str());
            if (o.format < 1 || o.format > 3)
                usage("the format is 1, 2 or 3");
        } else if (arg == "--preview") {
            const std::string v = value();
            // All four integers must be read; "1,2,3" yields a count of 3 and is rejected.
            if (std::sscanf(v.c_str(), "%d,%d,%d,%d", &o.previewX, &o.previewY, &o.previewW,
                            &o.previewH)
                != 4)
                usage("the preview is X,Y,W,H");
            o.preview = true;
        } else if (arg == "--threads") {
            // A non-numeric or non-positive value leaves threads at 0 or below, and main then sets
            // no override.
            o.threads = std::atoi(value().c_str());
        } else if (arg.rfind("--", 0) == 0) {
            usage(("unknown option " + arg).c_str());
        } else {
            positional.push_back(arg);
        }
    }
    // Exactly three positional arguments, taken in the order photo, marks, output.
    if (positional.size() != 3)
        usage("PHOTO, MARKS and OUTPUT are needed");
    o.photo = positional[0];
    o.marks = positional[1];
    o.output = positional[2];
    return o;
}

/// The smallest divisor (1, 2, 4, 8) whose pixel count divided by it is at most 4,000,000.
int chooseDivisor(int width, int height)
{
    // Example: 2560 x 1600 is 4,096,000 pixels, which exceeds the cap, so 2 is chosen and the
    // working image becomes 1280 x 800.
    const long long pixels = (long long)width * height;
    for (int divisor : {1, 2, 4})
        if (pixels / divisor <= maxWorkingPixels)
            return divisor;
    return 8;
}

// Only exact values match: white, black and grey 128 in all three channels, so any other colour,
// 127 grey included, yields 0. Bytes are read in blue, green, red order and alpha is ignored.
unsigned char statusOfMark(const std::uint8_t *bgra)
{
    const int b = bgra[0], g = bgra[1], r = bgra[2];
    if (r == 255 && g == 255 && b == 255)
        return NyStatusKeep;
    if (r == 0 && g == 0 && b == 0)
        return NyStatusDelete;
    if (r == 128 && g == 128 && b == 128)
        return NyStatusBlend;
    return 0;
}

/// Full-resolution pixels in the target format, opaque.
std::vector<std::uint8_t> sourcePixels(const testsupport::Photo &photo, int format, int &stride)
{
    // Eight-bit output reuses the photograph's buffer and stride.
    if (format == NyFormatRgba8) {
        stride = photo.stride();
        return photo.bgra;
    }
    // Wide formats use two bytes per channel and four channels, packed with no padding.
    stride = photo.width * 8;
    std::vector<std::uint8_t> wide(std::size_t(stride) * photo.height);
    // Each byte maps linearly onto the format's full scale: 255 becomes 65535 or 32768, and 128
    // becomes 32896 on the 65535 scale; values are stored in native byte order.
    const std::uint32_t full = format == NyFormatRgba16 ? 65535 : 32768;
    for (std::size_t i = 0; i < photo.bgra.size(); ++i) {
        const std::uint16_t v = std::uint16_t(photo.bgra[i] * full / 255);
        std::memcpy(&wide[i * 2], &v, 2);
    }
    return wide;
}

testsupport::Photo toPhoto(const std::vector<std::uint8_t> &pixels, int width, int height,
                           int format)
{
    testsupport::Photo out;
    out.width = width;
    out.height = height;
    // Sized for the wide path; the 8-bit path replaces it with a copy of the pixels.
    out.bgra.resize(std::size_t(width) * height * 4);
    if (format == NyFormatRgba8) {
        out.bgra = pixels;
        return out;
    }
    const double full = format == NyFormatRgba16 ? 65535.0 : 32768.0;
    for (std::size_t i = 0; i < out.bgra.size(); ++i) {
        std::uint16_t v;
        std::memcpy(&v, &pixels[i * 2], 2);
        // Back to eight bits by truncation, clamped at 255: 32896 * 255 / 65535 gives exactly 128.
        const double scaled = v * 255.0 / full;
        out.bgra[i] = std::uint8_t(scaled > 255.0 ? 255.0 : scaled);
    }
    return out;
}

// Records each named step's wall-clock time in milliseconds, in call order, for the JSON line.
struct Timer
{
    std::vector<std::pair<std::string, double>> steps;
    template<class F>
    auto run(const char *name, F &&f)
    {
        const auto start = std::chrono::steady_clock::now();
        // The callable must return a value because the result is stored; steps with nothing to
        // return hand back 0.
        auto result = f();
        const auto end = std::chrono::steady_clock::now();
        steps.emplace_back(name, std::chrono::duration<double, std::milli>(end - start).count());
        return result;
    }
};

// Both checks throw; main catches the exception, prints its message and returns 1.
void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

void checkStatus(NyStatus status, const char *what)
{
    if (status != NyOk)
        throw std::runtime_error(std::string(what) + " answered " + std::to_string(status));
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    if (o.threads > 0)
        platform::ProcessorCount::setOverride(o.threads);
    try {
        Timer timer;
        testsupport::Photo photo =
            timer.run("load", [&] { return testsupport::loadPhoto(o.photo); });
        // Loading the marks is not timed.
        const testsupport::Photo marks = testsupport::loadPhoto(o.marks);
        check(marks.width == photo.width && marks.height == photo.height,
              "the marks image must have the photograph's size");

        const int divisor = chooseDivisor(photo.width, photo.height);
        const int workWidth = (photo.width + divisor - 1) / divisor;
        const int workHeight = (photo.height + divisor - 1) / divisor;
        std::vector<std::uint8_t> working(std::size_t(workWidth) * workHeight * 4);
        NyImage workRecord{workWidth, workHeight, 4 * workWidth, NyFormatRgba8, working.data()};
        NyImage photoRecord{photo.width, photo.height, photo.stride(), NyFormatRgba8,
                            photo.bgra.data()};
        // Reduces into the working buffer; this is the image that the session analyses and that
        // the marks address.
        timer.run("reduce", [&] {
            checkStatus(NyScaleImage(workRecord, photoRecord), "NyScaleImage");
            return 0;
        });

        NyLibrary *library = timer.run("init", [&] { return NyInit(); });
        check(library, "NyInit failed");
        // The status image and the session both take the working record, so status and marks live
        // at working resolution.
        NyImage *status = NyNewStatusImage(library, workRecord);
        NySession *session = NyBeginSession(library, workRecord);
        check(status && session, "the session could not be opened");

        timer.run("analyse", [&] {
            checkStatus(NyAnalyseImage(session, nullptr), "NyAnalyseImage");
            return 0;
        });

        timer.run("marks", [&] {
            std::vector<std::uint8_t> workMarks(std::size_t(workWidth) * workHeight);
            // Each working pixel takes its mark from the top-left photograph pixel of its divisor
            // block, kept within the photograph; with divisor 2, working (3, 5) reads photograph
            // (6, 10).
            for (int y = 0; y < workHeight; ++y)
                for (int x = 0; x < workWidth; ++x) {
                    const int sx = std::min(x * divisor, photo.width - 1);
                    const int sy = std::min(y * divisor, photo.height - 1);
                    workMarks[std::size_t(y) * workWidth + x] = statusOfMark(
                        marks.bgra.data() + (std::size_t(sy) * marks.width + sx) * 4);
                }
            NyMaskRect source{0, 0, NyImage{workWidth, workHeight, workWidth, 0, workMarks.data()}};
            // An undo step is begun first, and the marks are applied inside it.
            checkStatus(NyBeginUndoStep(session), "NyBeginUndoStep");
            checkStatus(NySetStatus(session, status, &source), "NySetStatus");
            return 0;
        });

        int sourceStride = 0;
        // The cut-out is generated at full resolution from the photograph in the chosen format;
        // target starts all zero, with the same size and stride.
        std::vector<std::uint8_t> source = sourcePixels(photo, o.format, sourceStride);
        std::vector<std::uint8_t> target(source.size(), 0);
        NyImage targetRecord{photo.width, photo.height, sourceStride, o.format, target.data()};
        NyImage sourceRecord{photo.width, photo.height, sourceStride, o.format, source.data()};
        // Passed only when --preview was given; it carries a position and size but no pixels.
        NyMaskRect preview{o.previewX, o.previewY, NyImage{o.previewW, o.previewH, 0, 0, nullptr}};
        timer.run("mask", [&] {
            checkStatus(NyGenerateMask(session, o.preview ? &preview : nullptr, targetRecord,
                                       sourceRecord, status, nullptr, 0, 0.0f, 0.0f, nullptr, 0),
                        "NyGenerateMask");
            return 0;
        });
        timer.run("save", [&] {
            // The target is converted back to eight bits before writing, so wide formats lose
            // their extra precision in the file.
            testsupport::savePng(toPhoto(target, photo.width, photo.height, o.format), o.output);
            return 0;
        });
        // The session ends before its library is finished.
        NyEndSession(session);
        NyFinish(library);

        // Peak resident size of the whole process, loading and saving included.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        double total = 0.0;
        std::printf("{\"photo\":\"%s\",\"width\":%d,\"height\":%d,\"divisor\":%d,"
                    "\"workingWidth\":%d,\"workingHeight\":%d,\"format\":%d,\"threads\":%d",
                    o.photo.c_str(), photo.width, photo.height, divisor, workWidth, workHeight,
                    o.format, platform::ProcessorCount::get());
        for (const auto &step : timer.steps) {
            std::printf(",\"%sMs\":%.1f", step.first.c_str(), step.second);
            // engineTotalMs sums reduce, init, analyse, marks and mask, and leaves out file input
            // and output.
            if (step.first != "load" && step.first != "save")
                total += step.second;
        }
        // ru_maxrss is divided by 1024, which reads it as kilobytes.
        std::printf(",\"engineTotalMs\":%.1f,\"peakMemoryMB\":%.1f}\n", total,
                    double(usage.ru_maxrss) / 1024.0);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "engine_harness: %s\n", e.what());
        return 1;
    }
}
