// The EXIF reader on a camera photograph and on hostile blocks that exercise its work bound.

#include "model/ExifReader.h"
#include "tests/model/JpegBuilder.h"
#include "tests/model/TiffBlockBuilder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using exiftest::ByteOrder;
using exiftest::IfdEntry;
using exiftest::JpegBuilder;
using exiftest::TiffBlockBuilder;
using Bytes = std::vector<std::uint8_t>;

const std::string cameraPhoto = std::string(GLIM_TESTDATA_DIR) + "/cups-2560x1600.jpg";

ExifReader quietReader()
{
    return ExifReader([](const std::string &) {});
}

void readBytes(benchmark::State &state, const Bytes &bytes)
{
    ExifReader reader = quietReader();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.readExifFromMemory(bytes.data(), bytes.size(), "bench"));
        benchmark::DoNotOptimize(reader.orientation());
    }
}

// A camera photograph with a 44 KB EXIF block, read from the file as the loader does.
void BM_CameraPhotoFromFile(benchmark::State &state)
{
    ExifReader reader = quietReader();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readExifFromFile(cameraPhoto.c_str()));
}
BENCHMARK(BM_CameraPhotoFromFile)->Unit(benchmark::kMicrosecond);

// The same photograph's sections up to the scan, from memory.
void BM_CameraPhotoFromMemory(benchmark::State &state)
{
    std::ifstream in(cameraPhoto, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readBytes(state, bytes);
}
BENCHMARK(BM_CameraPhotoFromMemory)->Unit(benchmark::kMicrosecond);

// Every one of 5000 entries points back at its own directory: the work bound stops the walk.
void BM_SelfReferencingDirectory(benchmark::State &state)
{
    TiffBlockBuilder block(ByteOrder::Intel);
    block.addDirectory(std::vector<IfdEntry>(5000, IfdEntry {0x8769, 4, 1, 8}));
    readBytes(state, JpegBuilder().startOfImage().exif(block).frame(8, 8).startOfScan().bytes());
}
BENCHMARK(BM_SelfReferencingDirectory)->Unit(benchmark::kMicrosecond);

// 5000 maker-note entries, each pointing at the same 5000-entry maker-note directory.
void BM_RepeatedMakerNotes(benchmark::State &state)
{
    constexpr int entries = 5000;
    TiffBlockBuilder block(ByteOrder::Intel);
    const std::uint32_t make = 8 + TiffBlockBuilder::directorySize(entries + 1);
    std::vector<IfdEntry> main(entries + 1, IfdEntry {0x927C, 7, 8, 8});
    main[0] = {0x010F, 2, 6, make};
    block.addDirectory(main);
    block.addBytes({'C', 'a', 'n', 'o', 'n', 0});
    readBytes(state, JpegBuilder().startOfImage().exif(block).frame(8, 8).startOfScan().bytes());
}
BENCHMARK(BM_RepeatedMakerNotes)->Unit(benchmark::kMicrosecond);

// 100000 empty sections before the scan.
void BM_ManyEmptySections(benchmark::State &state)
{
    JpegBuilder jpeg;
    jpeg.startOfImage();
    for (int i = 0; i < 100000; ++i)
        jpeg.section(0xE2, {});
    readBytes(state, jpeg.frame(8, 8).startOfScan().bytes());
}
BENCHMARK(BM_ManyEmptySections)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
