#pragma once

#include "platform/core/DeviceProfile.h"
#include "platform/core/ScriptedInput.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The command line every program of the project shares (the game, the engine demo, the lab): the screen,
// a frame limit, a screenshot, scripted input (clicks and keys), the random seed and the statistics overlay.
// A program adds options of its own as extras and reads the words that are not options from `arguments`.
//
//     LaunchOptions options;
//     if (!LaunchOptions::parse(args, options, error, extras)) { print error and usage; exit 2; }
class LaunchOptions {
public:
    // An option of one program only: its name with the dashes, the placeholder of its value (empty for a
    // flag), a line of help, and what it does with the value (false with `error` set refuses it).
    struct Extra {
        std::string name;
        std::string valueName;
        std::string help;
        std::function<bool(const std::string& value, std::string& error)> apply;
    };

    long frames = 0;        // 0: run until the window closes
    std::string screenshot; // PNG of the last frame, when set; its folder must exist
    DeviceProfile device = DeviceProfile::forKind(DeviceProfile::Kind::Retina);
    bool deviceGiven = false;
    std::optional<std::uint32_t> seed; // the random generator's seed; the clock's when absent
    bool stats = false;                // the director's statistics overlay
    ScriptedInput input;
    std::vector<std::string> arguments; // the words that are not options, in order
    bool showHelp = false;
    bool showVersion = false;

    // Parses the arguments after the program name, "--name value" and "--name=value" alike. False with
    // `error` set on anything it does not know or cannot read, so that a mistyped option is reported, never
    // silently ignored; `out` then holds what was read before the mistake.
    static bool parse(const std::vector<std::string>& arguments, LaunchOptions& out, std::string& error,
                      std::span<const Extra> extras = {});
    // `synopsis` is the usage line(s) of the program; the shared options and the extras follow it.
    static std::string usage(const std::string& synopsis, std::span<const Extra> extras = {});

    // The value readers, strict: the whole text, decimal digits only, in range.
    static std::optional<long> parseFrames(const std::string& text);
    static std::optional<std::uint32_t> parseSeed(const std::string& text);
    static std::optional<ScriptedInput::Click> parseClick(const std::string& text);
    // KEY@FRAME with one of SDL's key names ("Return", "Up", "Left Shift", "a"), going down or coming up.
    static std::optional<ScriptedInput::Key> parseKey(const std::string& text, bool down);
    // X1,Y1:X2,Y2@F1-F2 in whole pixels and frames, the release after the press.
    static std::optional<ScriptedInput::Drag> parseDrag(const std::string& text);
    // STRING@FRAME: text that is valid UTF-8 without a NUL, not empty, before the last '@'.
    static std::optional<ScriptedInput::Text> parseText(const std::string& text);
    // "--text STRING@FRAME", scripted typing into `options`, for the programs with text fields to add to
    // their extras.
    static Extra textOption(LaunchOptions& options);
    // "--drag X1,Y1:X2,Y2@F1-F2", a scripted swipe into `options`, for the programs whose screens are
    // swiped (the lab and the engine demo) to add to their extras.
    static Extra dragOption(LaunchOptions& options);
};

} // namespace platform
