/*
 * Turns the command line into a LaunchOptions: flags, frame count, seed, device, and the scripted
 * clicks, keys, drags and text fed to a run. parse walks the arguments once and hands values to
 * the small parse functions, which return nothing on malformed input and leave the error message
 * to their caller. A program may add options of its own as Extra entries, such as those from
 * textOption and dragOption, whose apply functions store the result. usage describes the built-in
 * options and the extras it is given.
 */
#include "platform/core/LaunchOptions.h"

#include "platform/core/PlistCodec.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

namespace platform {

namespace {

// Digits only: from_chars alone would take a leading minus sign for the signed types.
template <class T>
std::optional<T> wholeNumber(std::string_view text) {
    // The test also turns away an empty string, a plus sign and leading spaces. from_chars then
    // has to use up the whole text: "12px" stops after 2 characters and is refused, and a number
    // too large for T, such as 4294967296 for a 32-bit seed, comes back as an error.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The modifier keys' short names, which SDL does not read, and the names it does.
constexpr std::array<std::pair<std::string_view, const char*>, 6> kShortKeyNames{{
    {"lctrl", "Left Ctrl"},
    {"rctrl", "Right Ctrl"},
    {"lshift", "Left Shift"},
    {"rshift", "Right Shift"},
    {"lalt", "Left Alt"},
    {"ralt", "Right Alt"},
}};

// Returns either a literal from the table or a pointer into name, so the caller has to keep name
// alive while it uses the result. The lower-cased copy is for the table lookup alone; a name not
// found there is passed on as typed.
const char* sdlKeyName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [shortName, sdlName] : kShortKeyNames)
        if (lower == shortName)
            return sdlName;
    return name.c_str();
}

} // namespace

std::optional<long> LaunchOptions::parseFrames(const std::string& text) {
    const auto frames = wholeNumber<long>(text);
    if (!frames || *frames <= 0)
        return std::nullopt;
    return frames;
}

std::optional<std::uint32_t> LaunchOptions::parseSeed(const std::string& text) {
    return wholeNumber<std::uint32_t>(text);
}

// Splits at the first comma and the first @: "10,20@5" has them at 2 and 5, giving x from "10", y
// from the 2 characters after the comma, and frame 5. A second separator ends up inside one of the
// parts and fails there as a non-digit. Frame 0 is accepted.
std::optional<ScriptedInput::Click> LaunchOptions::parseClick(const std::string& text) {
    const std::string_view all(text);
    const auto comma = all.find(',');
    const auto at = all.find('@');
    if (comma == std::string_view::npos || at == std::string_view::npos || at < comma)
        return std::nullopt;
    const auto x = wholeNumber<int>(all.substr(0, comma));
    const auto y = wholeNumber<int>(all.substr(comma + 1, at - comma - 1));
    const auto frame = wholeNumber<long>(all.substr(at + 1));
    if (!x || !y || !frame)
        return std::nullopt;
    return ScriptedInput::Click{*x, *y, *frame};
}

std::optional<ScriptedInput::Key> LaunchOptions::parseKey(const std::string& text, bool down) {
    // The last @ separates the frame, so "@@5" names the @ key before frame 5, while "@5" has no
    // name and is refused.
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0)
        return std::nullopt;
    const std::string name = text.substr(0, at);
    const auto frame = wholeNumber<long>(std::string_view(text).substr(at + 1));
    // SDL reads a single character as its own key, in any case; the names it gives back are the ones
    // it reads.
    const SDL_Keycode key = SDL_GetKeyFromName(sdlKeyName(name));
    if (!frame || key == SDLK_UNKNOWN)
        return std::nullopt;
    return ScriptedInput::Key{key, down, *frame};
}

// Rewrites the two ends as clicks and lets parseClick check them: "10,20:30,40@5-9" becomes
// "10,20@5" and "30,40@9". Frames carry no sign, so the first dash after the @ has to be the one
// between them. Equal frames are refused, as the button must come up later than it went down.
std::optional<ScriptedInput::Drag> LaunchOptions::parseDrag(const std::string& text) {
    const std::string_view all(text);
    const auto colon = all.find(':');
    const auto at = all.find('@');
    if (colon == std::string_view::npos || at == std::string_view::npos || at < colon)
        return std::nullopt;
    const std::string_view frames = all.substr(at + 1);
    const auto dash = frames.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    // Each end is a click's X,Y with a frame of its own.
    const auto from =
        parseClick(std::string(all.substr(0, colon)) + "@" + std::string(frames.substr(0, dash)));
    const auto to = parseClick(std::string(all.substr(colon + 1, at - colon - 1)) + "@" +
                               std::string(frames.substr(dash + 1)));
    if (!from || !to || to->frame <= from->frame)
        return std::nullopt;
    return ScriptedInput::Drag{from->x, from->y, to->x, to->y, from->frame, to->frame};
}

std::optional<ScriptedInput::Text> LaunchOptions::parseText(const std::string& text) {
    // Searching from the end lets the text itself contain @: "a@b@12" types "a@b" before frame 12.
    // Empty text is refused.
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0)
        return std::nullopt;
    const auto frame = wholeNumber<long>(std::string_view(text).substr(at + 1));
    std::string typed = text.substr(0, at);
    if (!frame || !PlistCodec::isText(typed))
        return std::nullopt;
    return ScriptedInput::Text{std::move(typed), *frame};
}

// The returned function keeps a reference to options, which therefore has to outlive the Extra.
// When the same object is passed to parse as out, parse resets it in place before the first option
// is applied, so the typed text lands in the freshly cleared object.
LaunchOptions::Extra LaunchOptions::textOption(LaunchOptions& options) {
    return {"--text", "STRING@FRAME",
            "type STRING (UTF-8) before frame FRAME, as a keyboard commits text\n"
            "                      to whatever takes it then; repeatable",
            [&options](const std::string& value, std::string& error) {
                const auto text = parseText(value);
                if (!text) {
                    error =
                        "--text needs STRING@FRAME with UTF-8 text and a whole frame, not '" + value + "'";
                    return false;
                }
                options.input.addText(*text);
                return true;
            }};
}

LaunchOptions::Extra LaunchOptions::dragOption(LaunchOptions& options) {
    return {"--drag", "X1,Y1:X2,Y2@F1-F2",
            "a swipe: the left button down at X1,Y1 before frame F1, moved\n"
            "                      evenly, up at X2,Y2 before frame F2; repeatable",
            [&options](const std::string& value, std::string& error) {
                const auto drag = parseDrag(value);
                if (!drag) {
                    error = "--drag needs X1,Y1:X2,Y2@F1-F2 in whole pixels and frames, F2 after F1, not '" +
                            value + "'";
                    return false;
                }
                options.input.addDrag(*drag);
                return true;
            }};
}

// Reads from left to right and stops at the first error; out then holds what was read up to that
// point. A repeated --frames, --seed or --device overwrites the earlier one, while clicks, keys
// and plain arguments add up. --help and --version do not end the loop, so a bad option after them
// still fails.
bool LaunchOptions::parse(const std::vector<std::string>& arguments, LaunchOptions& out, std::string& error,
                          std::span<const Extra> extras) {
    out = LaunchOptions{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        std::string name = arg, value;
        bool hasValue = false;
        // The split is at the first =, so "--screenshot=a=b.png" keeps "a=b.png" as its value, and
        // a plain argument such as "x=1" stays whole. hasValue is kept apart from value because
        // "--screenshot=" gives an empty value, which must not make takeValue fetch the next
        // argument.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            // Moves i past the value, so the loop does not read it again as an option. The next
            // argument is taken whatever it looks like: "--frames -5" fails in parseFrames on "-5"
            // and not as an unknown option.
            value = arguments[++i];
            return true;
        };
        auto flag = [&]() -> bool {
            if (hasValue)
                error = name + " takes no value";
            return !hasValue;
        };

        if (name == "--help" || name == "-h") {
            if (!flag())
                return false;
            out.showHelp = true;
        } else if (name == "--version") {
            if (!flag())
                return false;
            out.showVersion = true;
        } else if (name == "--stats") {
            if (!flag())
                return false;
            out.stats = true;
        } else if (name == "--frames") {
            if (!takeValue())
                return false;
            const auto frames = parseFrames(value);
            if (!frames) {
                error = "--frames needs a positive whole number, not '" + value + "'";
                return false;
            }
            out.frames = *frames;
        } else if (name == "--screenshot") {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            // Told now rather than after the run; and a mistyped folder is not made on the way.
            const std::filesystem::path folder = std::filesystem::path(value).parent_path();
            // This is_directory overload reports through ec instead of throwing, so a folder that
            // cannot be examined counts as not there. An empty parent path means a bare file name,
            // which goes into the current directory.
            std::error_code ec;
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
                error =
                    "--screenshot: there is no folder '" + folder.string() + "' to write " + value + " into";
                return false;
            }
            out.screenshot = value;
        } else if (name == "--device") {
            if (!takeValue())
                return false;
            const auto device = DeviceProfile::named(value);
            if (!device) {
                error = "unknown device '" + value + "' (choose " + DeviceProfile::namesForHelp() + ")";
                return false;
            }
            out.device = *device;
            out.deviceGiven = true;
        } else if (name == "--seed") {
            if (!takeValue())
                return false;
            const auto seed = parseSeed(value);
            if (!seed) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + value + "'";
                return false;
            }
            out.seed = *seed;
        } else if (name == "--click") {
            if (!takeValue())
                return false;
            const auto click = parseClick(value);
            if (!click) {
                error = "--click needs X,Y@FRAME in whole pixels and frames, not '" + value + "'";
                return false;
            }
            out.input.addClick(*click);
        } else if (name == "--press" || name == "--release") {
            if (!takeValue())
                return false;
            const auto key = parseKey(value, name == "--press");
            if (!key) {
                error = name +
                        " needs KEY@FRAME with an SDL key name (Return, Up, Space, a, LCtrl, ...), not '" +
                        value + "'";
                return false;
            }
            out.input.addKey(*key);
        } else if (name.rfind("-", 0) == 0) {
            // Built-in names are compared before this point, so an extra cannot replace one of
            // them. Among extras with the same name the last wins, as the loop runs to the end.
            const Extra* extra = nullptr;
            for (const Extra& candidate : extras)
                if (candidate.name == name)
                    extra = &candidate;
            if (!extra) {
                error = "unknown option '" + arg + "'";
                return false;
            }
            // An empty valueName makes the extra a flag, which refuses an inline value; apply then
            // gets an empty string.
            if (extra->valueName.empty() ? !flag() : !takeValue())
                return false;
            if (!extra->apply(value, error)) {
                if (error.empty())
                    error = name + " cannot take '" + value + "'";
                return false;
            }
        } else {
            out.arguments.push_back(arg);
        }
    }
    return true;
}

std::string LaunchOptions::usage(const std::string& synopsis, std::span<const Extra> extras) {
    std::string text = synopsis;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += std::string("\n  --device ") + DeviceProfile::namesForHelp() +
            "\n                      the screen to play on (default retina: 960x640 pixels)\n"
            "  --frames N          quit after N frames, stepping time by exactly 1/60 s each\n"
            "  --screenshot FILE   write the last frame to FILE as PNG, in a folder that exists\n"
            "  --click X,Y@FRAME   press the left button at pixel X,Y of the window (as the screenshot\n"
            "                      shows it) before frame FRAME and let go before the next; repeatable\n"
            "  --press KEY@FRAME   press the key named KEY (SDL's names: Return, Up, Space, Escape, a,\n"
            "                      Left Shift, ...; or LCtrl, RCtrl, LShift, RShift, LAlt, RAlt in any\n"
            "                      case) before frame FRAME; repeatable\n"
            "  --release KEY@FRAME let go of the key before frame FRAME; repeatable\n"
            "  --seed N            seed the random numbers with N instead of the clock\n"
            "  --stats             show draw calls, seconds per frame and frames per second\n"
            "  --help              show this text\n"
            "  --version           show the version\n";
    // Help text starts after 22 characters. "  --text STRING@FRAME" is 21 long and gets one space;
    // "  --drag X1,Y1:X2,Y2@F1-F2" is 26, so its help moves to the next line. A head of exactly 22
    // moves too, since no space would be left in between. Further lines of an extra's help have to
    // bring their own 22 spaces.
    for (const Extra& extra : extras) {
        std::string head = "  " + extra.name + (extra.valueName.empty() ? "" : " " + extra.valueName);
        if (head.size() < 22)
            head.resize(22, ' ');
        else
            head += "\n" + std::string(22, ' ');
        text += head + extra.help + "\n";
    }
    text +=
        "Environment: WAKELOOP_BUNDLE (asset folder), WAKELOOP_LOG_LEVEL (debug|info|warning|error|off),\n"
        "SDL_VIDEODRIVER=offscreen (no display needed).\n";
    return text;
}

} // namespace platform
