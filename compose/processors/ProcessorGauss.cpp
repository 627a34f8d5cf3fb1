#include "compose/processors/ProcessorGauss.h"

#include <blitz/array.h>
#include <blitz/array/convolve.h>
#include <blitz/tinyvec2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessel {

namespace {

/// The kernel reaches this many standard deviations to each side.
constexpr float kRadiusPerSigma = 3.0f;
constexpr double kPi = 3.14159265358979323846;
constexpr int kChannels = 4;
constexpr int kAlphaByte = 3;

/// One pixel's four bytes (in memory order) as doubles.
using Pixel = blitz::TinyVector<double, kChannels>;

/// The blur radius for `sigma`, or -1 when there is nothing to blur: sigma is not a positive
/// finite number, or the image is narrower or lower than radius + 1 pixels. The comparison runs
/// in floating point so that a huge sigma never overflows an int.
int blurRadius(float sigma, const QSize &size)
{
    if (!std::isfinite(sigma) || !(sigma > 0.0f))
        return -1;
    const float radius = std::ceil(kRadiusPerSigma * sigma);
    if (radius + 1.0f > static_cast<float>(size.width())
        || radius + 1.0f > static_cast<float>(size.height()))
        return -1;
    return static_cast<int>(radius);
}

/// The sampled Gaussian over -radius .. radius, deliberately not rescaled to sum 1. Returns
/// false when `stopRequested` says so after some value.
template<class StopRequested>
bool makeKernel(float sigma, int radius, blitz::Array<double, 1> &kernel,
                StopRequested stopRequested)
{
    const double s = sigma;
    const double norm = std::sqrt(2.0 * kPi * s * s);
    kernel.resize(blitz::Range(-radius, radius));
    for (int i = -radius; i <= radius; ++i) {
        kernel(i) = std::exp(-double(i) * double(i) / (2.0 * s * s)) / norm;
        if (stopRequested())
            return false;
    }
    return true;
}

/// factors[k] restores the kernel's full weight at k pixels from a line's end, where the taps
/// beyond the end are missing: (sum of all taps) / (sum of taps -k .. radius).
std::vector<double> edgeFactors(const blitz::Array<double, 1> &kernel, int radius)
{
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel(i);

    std::vector<double> factors(std::size_t(radius) + 1);
    for (int k = 0; k <= radius; ++k) {
        double inside = 0.0;
        for (int i = -k; i <= radius; ++i)
            inside += kernel(i);
        factors[std::size_t(k)] = total / inside;
    }
    return factors;
}

/// The full convolution of `line` with `kernel` (indexed -radius .. radius), cut to the part
/// aligned with the line and written back into it. Taps beyond the line's ends count as 0.
template<class T> void convolveLine(blitz::Array<T, 1> line, const blitz::Array<T, 1> &kernel)
{
    const blitz::Array<T, 1> full = blitz::convolve(line, kernel);
    line = full(blitz::Range(line.lbound(0), line.ubound(0)));
}

/// Multiplies the first and then the last radius + 1 values of `line` by the edge factors, the
/// value at each end by factors[0].
void renormaliseEnds(blitz::Array<Pixel, 1> line, const std::vector<double> &factors)
{
    const int last = line.ubound(0);
    const int count = static_cast<int>(factors.size());
    for (int k = 0; k < count; ++k)
        line(k) *= factors[std::size_t(k)];
    for (int k = 0; k < count; ++k)
        line(last - k) *= factors[std::size_t(k)];
}

std::uint8_t truncatedByte(double value)
{
    if (!(value > 0.0))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0));
}

/// Every pixel's four bytes as doubles, rows by columns.
blitz::Array<Pixel, 2> pixelsOf(const QImage &image)
{
    blitz::Array<Pixel, 2> pixels(image.height(), image.width());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar *bytes = row + kChannels * x;
            pixels(y, x) = Pixel(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }
    return pixels;
}

/// Every pixel's alpha byte as a double, rows by columns.
blitz::Array<double, 2> alphaOf(const QImage &image)
{
    blitz::Array<double, 2> alpha(image.height(), image.width());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            alpha(y, x) = row[kChannels * x + kAlphaByte];
    }
    return alpha;
}

/// Blurs all four channels of `input` with edge renormalisation into `pixels`. Returns false
/// when stopped.
template<class StopRequested>
bool blurAllChannels(const QImage &input, float sigma, int radius, blitz::Array<Pixel, 2> &pixels,
                     StopRequested stopRequested)
{
    blitz::Array<double, 1> kernel;
    if (!makeKernel(sigma, radius, kernel, stopRequested))
        return false;
    const std::vector<double> factors = edgeFactors(kernel, radius);
    blitz::Array<Pixel, 1> pixelKernel(blitz::Range(-radius, radius));
    for (int i = -radius; i <= radius; ++i)
        pixelKernel(i) = kernel(i);

    pixels.reference(pixelsOf(input));

    for (int y = 0; y < input.height(); ++y) {
        if (stopRequested())
            return false;
        blitz::Array<Pixel, 1> row = pixels(y, blitz::Range::all());
        convolveLine(row, pixelKernel);
        renormaliseEnds(row, factors);
    }
    for (int x = 0; x < input.width(); ++x) {
        if (stopRequested())
            return false;
        blitz::Array<Pixel, 1> column = pixels(blitz::Range::all(), x);
        convolveLine(column, pixelKernel);
        renormaliseEnds(column, factors);
    }
    return !stopRequested();
}

/// Blurs the alpha channel of `input` into `alpha`, with no renormalisation at the edges.
blitz::Array<double, 2> blurAlpha(const QImage &input, float sigma, int radius)
{
    blitz::Array<double, 1> kernel;
    makeKernel(sigma, radius, kernel, [] { return false; });

    blitz::Array<double, 2> alpha = alphaOf(input);
    for (int y = 0; y < input.height(); ++y)
        convolveLine<double>(alpha(y, blitz::Range::all()), kernel);
    for (int x = 0; x < input.width(); ++x)
        convolveLine<double>(alpha(blitz::Range::all(), x), kernel);
    return alpha;
}

void writePixels(const blitz::Array<Pixel, 2> &pixels, QImage &output)
{
    for (int y = 0; y < output.height(); ++y) {
        uchar *row = output.scanLine(y);
        for (int x = 0; x < output.width(); ++x) {
            const Pixel &pixel = pixels(y, x);
            for (int c = 0; c < kChannels; ++c)
                row[kChannels * x + c] = truncatedByte(pixel[c]);
        }
    }
}

void writeAlpha(const QImage &input, const blitz::Array<double, 2> &alpha, QImage &output)
{
    for (int y = 0; y < output.height(); ++y) {
        const uchar *in = input.constScanLine(y);
        uchar *out = output.scanLine(y);
        for (int x = 0; x < output.width(); ++x) {
            for (int c = 0; c < kAlphaByte; ++c)
                out[kChannels * x + c] = in[kChannels * x + c];
            out[kChannels * x + kAlphaByte] = truncatedByte(alpha(y, x));
        }
    }
}

} // namespace

template<int Blue, int Green, int Red, int Alpha>
ProcessorGauss<Blue, Green, Red, Alpha>::ProcessorGauss(QObject *parent) : ProcessorThread(parent)
{
}

template<int Blue, int Green, int Red, int Alpha>
ProcessorGauss<Blue, Green, Red, Alpha>::~ProcessorGauss()
{
    stopAndWait();
}

template<int Blue, int Green, int Red, int Alpha>
void ProcessorGauss<Blue, Green, Red, Alpha>::run()
{
    constexpr bool kAllChannels = Blue && Green && Red && Alpha;
    if (source == nullptr || destination == nullptr)
        return;

    const QImage input = fourByteSource();
    const int radius = blurRadius(sigma, input.size());
    if (radius < 0) {
        *destination = input;
        return;
    }

    if constexpr (kAllChannels) {
        blitz::Array<Pixel, 2> pixels;
        if (!blurAllChannels(input, sigma, radius, pixels, [this] { return isAborted(); }))
            return;
        fitDestinationTo(input);
        writePixels(pixels, *destination);
    } else {
        const blitz::Array<double, 2> alpha = blurAlpha(input, sigma, radius);
        fitDestinationTo(input);
        writeAlpha(input, alpha, *destination);
    }
}

template class ProcessorGauss<1, 1, 1, 1>;
template class ProcessorGauss<0, 0, 0, 1>;

} // namespace tessel
