#pragma once

namespace platform {

/// The system's default warning sound, played when the user asks for something the program
/// refuses (a press that the current tool cannot take).
///
/// GUI thread only. Tests replace the sound with setSound() to count the beeps; production code
/// never calls setSound().
class SystemBeep
{
public:
    using Sound = void (*)();

    /// Plays the active sound once.
    static void messageBeep();
    /// Replaces the sound; null restores the terminal bell on the standard error stream.
    static void setSound(Sound sound);
};

} // namespace platform
