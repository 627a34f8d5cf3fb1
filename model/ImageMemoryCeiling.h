#pragma once

#include <cstddef>

/// The most memory one loaded picture may take, in bytes. Every reader of pictures follows it: the
/// direct 16-bit readers (12 bytes a pixel: the 16-bit buffer and its 8-bit display copy),
/// libtiff's largest single allocation, the toolkit reader's allocation limit, and the control-file
/// mode's launch buffers. A 16-bit picture above it is opened by the toolkit reader instead,
/// reduced and at 8 bits.
///
/// The document also makes a blend copy of the same size, so one picture may take at most a
/// quarter of the machine's memory: the program sets the ceiling from the machine once at start-up
/// (followMachine). Until then, and on a machine whose memory is unknown, it is `floorBytes`.
///
/// Any thread may read it; set it before pictures are read (a change does not reach a read that
/// has already begun).
class ImageMemoryCeiling
{
public:
    /// Never less than this: a 45-megapixel JPEG (180 MB decoded) and a 4000 x 3000 16-bit image
    /// (144 MB) load unreduced on any machine.
    static constexpr std::size_t floorBytes = std::size_t(512) * 1024 * 1024;
    /// The share of the physical memory that one picture may take.
    static constexpr std::size_t physicalMemoryShare = 4;

    /// The ceiling in force; `floorBytes` until set.
    static std::size_t bytes();
    /// Sets the ceiling to `bytes`; 0 puts `floorBytes` back.
    static void set(std::size_t bytes);
    /// Sets the ceiling to forPhysicalMemory(platform::PhysicalMemory::bytes()).
    static void followMachine();

    /// A quarter of `physicalBytes`, never below `floorBytes` (0, unknown, gives `floorBytes`).
    static std::size_t forPhysicalMemory(std::size_t physicalBytes);
};
