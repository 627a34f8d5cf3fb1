#pragma once

// A library, a status image and a session as a host holds them, with status images drawn as
// letters, for the tests of the status operations and of mask generation.

#include "engine/interface/NyEngine.h"
#include "engine/interface/NyLibrary.h"
#include "platform/PerformanceClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sessiontest {

using Drawing = std::vector<std::string>;

// Status bytes by letter: classes in lower case, with flags in upper case.
inline const std::map<char, std::uint8_t> &statusLetters()
{
    static const std::map<char, std::uint8_t> letters = {
        {'.', 0x01}, {'k', 0x02}, {'d', 0x04}, {'b', 0x08}, {'F', 0x11},
        {'K', 0x12}, {'D', 0x14}, {'P', 0x21}, {'Q', 0x24}, {'-', 0x00},
    };
    return letters;
}

inline char letterOf(std::uint8_t status)
{
    for (const auto &[letter, value] : statusLetters())
        if (value == status)
            return letter;
    return '?';
}

inline std::vector<std::uint8_t> bytesOf(const Drawing &rows)
{
    std::vector<std::uint8_t> bytes;
    for (const std::string &row : rows)
        for (char letter : row)
            bytes.push_back(statusLetters().at(letter));
    return bytes;
}

inline Drawing filled(int width, int height, char letter)
{
    return Drawing(std::size_t(height), std::string(std::size_t(width), letter));
}

inline NyMaskRect bareRect(int x, int y, int w, int h)
{
    return NyMaskRect {x, y, NyImage {w, h, w, NyFormatStatus, nullptr}};
}

/// Library, status image and a session over a working image (8-bit, engine byte order) of the
/// given size; the working pixels are opaque white unless the caller gives its own.
struct Session
{
    int width, height;
    std::vector<std::uint8_t> rgba;
    NyLibrary *library = nullptr;
    NyImage *image = nullptr;
    NySession *session = nullptr;

    Session(int w, int h, std::vector<std::uint8_t> pixels = {})
        : width(w), height(h), rgba(std::move(pixels))
    {
        if (rgba.empty())
            rgba.assign(std::size_t(w) * std::size_t(h) * 4, 255);
        const NyImage record {w, h, 4 * w, NyFormatRgba8, rgba.data()};
        library = NyInit();
        image = NyNewStatusImage(library, record);
        session = NyBeginSession(library, record);
    }
    /// A failed library refuses NyFinish; the test releases it itself.
    ~Session()
    {
        if (NyFinish(library) == NyErrLibraryFailed)
            delete library;
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    std::uint8_t status(int x, int y) const
    {
        return static_cast<const std::uint8_t *>(image->pixels)[y * image->stride + x];
    }
    std::vector<std::uint8_t> statuses() const
    {
        std::vector<std::uint8_t> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                all.push_back(status(x, y));
        return all;
    }
    Drawing drawing() const
    {
        Drawing rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x)
                row += letterOf(status(x, y));
            rows.push_back(row);
        }
        return rows;
    }
    /// Writes the drawing's statuses and forgets the undo step it made.
    void draw(const Drawing &rows)
    {
        std::vector<std::uint8_t> bytes = bytesOf(rows);
        NyMaskRect source {0, 0, NyImage {width, height, width, NyFormatStatus, bytes.data()}};
        ASSERT_EQ(NySetStatus(session, image, &source), NyOk);
        ASSERT_EQ(NyClearUndoRedo(session), NyOk);
    }
    int undoCount() const
    {
        int n = -1;
        NyNumAvailableUndo(session, &n);
        return n;
    }
    int redoCount() const
    {
        int n = -1;
        NyNumAvailableRedo(session, &n);
        return n;
    }
    /// The dirty rectangle of the last call as (x, y, width, height).
    std::vector<int> dirty() const
    {
        return {session->dirtyX, session->dirtyY, session->dirtyWidth, session->dirtyHeight};
    }
};

// The host's progress callback: records the percentages, asks to cancel from a chosen one on.
struct ProgressRecord
{
    static inline int cancelFromPercent = 101;
    static inline std::vector<int> percents;

    static int callback(unsigned char percent, int)
    {
        percents.push_back(percent);
        return percent >= cancelFromPercent ? 2 : 0;
    }
    static void reset(int cancelFrom = 101)
    {
        cancelFromPercent = cancelFrom;
        percents.clear();
    }
};

// A clock that jumps a second at every reading, so that every progress report reaches the host.
inline platform::PerformanceClock::Ticks leapingTicks()
{
    static std::int64_t seconds = 0;
    return ++seconds * platform::PerformanceClock::frequency();
}

struct LeapingClock
{
    LeapingClock() { platform::PerformanceClock::setSource(&leapingTicks); }
    ~LeapingClock() { platform::PerformanceClock::setSource(nullptr); }
};

} // namespace sessiontest
