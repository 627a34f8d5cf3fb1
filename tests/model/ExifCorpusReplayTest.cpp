// Replays the fuzzer's corpus (seeds and every input the fuzzer once crashed on) under the
// sanitizers of the normal test build.

#include "model/ExifReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes regular files only and sorts them, so every run goes through the corpus in the same order
// and failure traces are repeatable.
std::vector<fs::path> corpusFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(GLIM_EXIF_CORPUS_DIR)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> contents(const fs::path &path)
{
    // Reads the whole file in binary mode. A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Seeds named "...-o<N>-..." or "...-o<N>.<ext>" were made with orientation N (0: none, or a read
// that fails); -1 for other names (inputs the fuzzer found).
int expectedOrientation(const std::string &fileName)
{
    // Tries every "-o" in the name, so "x-odd-o6-y.jpg" skips "-od" and finds "-o6-". Only a
    // single digit from 0 to 8 followed by '-' or '.' counts, so "-o12-" and "-o9." give -1.
    for (std::size_t at = fileName.find("-o"); at != std::string::npos;
         at = fileName.find("-o", at + 1)) {
        if (at + 3 < fileName.size() && fileName[at + 2] >= '0' && fileName[at + 2] <= '8'
            && (fileName[at + 3] == '-' || fileName[at + 3] == '.'))
            return fileName[at + 2] - '0';
    }
    return -1;
}

} // namespace

TEST(ExifCorpusReplayTest, EveryInputReadsTheSameFromFileAndMemory)
{
    const std::vector<fs::path> files = corpusFiles();
    ASSERT_GE(files.size(), 20u) << "corpus missing in " << GLIM_EXIF_CORPUS_DIR;

    int checked = 0;
    for (const fs::path &path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::string> fileLines;
        std::vector<std::string> memoryLines;
        ExifReader fromFile([&](const std::string &line) { fileLines.push_back(line); });
        ExifReader fromMemory([&](const std::string &line) { memoryLines.push_back(line); });

        const std::string name = path.string();
        const std::vector<std::uint8_t> bytes = contents(path);
        // Both reads get the same name, so warning lines that mention the file compare equal.
        const bool fileResult = fromFile.readExifFromFile(name.c_str());
        const bool memoryResult
            = fromMemory.readExifFromMemory(bytes.data(), bytes.size(), name.c_str());
        EXPECT_EQ(fileResult, memoryResult);
        EXPECT_EQ(fromFile.orientation(), fromMemory.orientation());
        EXPECT_EQ(fileLines, memoryLines);
        EXPECT_GE(fromFile.orientation(), 0);
        EXPECT_LE(fromFile.orientation(), 8);
        // A failed read must leave the orientation at 0.
        if (!fileResult) {
            EXPECT_EQ(fromFile.orientation(), 0);
        }

        const int expected = expectedOrientation(path.filename().string());
        if (expected >= 0) {
            EXPECT_EQ(fromFile.orientation(), expected);
            ++checked;
        }
    }
    // At least 16 files must have a recognised expected orientation, so renamed seeds cannot
    // quietly drop the exact checks.
    EXPECT_GE(checked, 16);
}
