// Feeds arbitrary command lines to the shared option parser: the bytes split at NUL into arguments, with a
// flag, a valued option and the scripted drag of the program's own beside the shared ones. Whatever it
// answers, a refusal comes with a message and an acceptance holds only values in range.
#include "platform/core/LaunchOptions.h"
#include "platform/core/PlistCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    platform::LaunchOptions options;
    const std::array<platform::LaunchOptions::Extra, 4> extras{{
        platform::LaunchOptions::dragOption(options),
        platform::LaunchOptions::textOption(options),
        {"--list", "", "list", [](const std::string&, std::string&) { return true; }},
        {"--sprite", "WxH", "size",
         [](const std::string& value, std::string& error) {
             if (value.size() > 3)
                 return true;
             error = "too short";
             return false;
         }},
    }};
    std::string error;
    if (!platform::LaunchOptions::parse(arguments, options, error, extras)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (options.frames < 0)
        std::abort();
    for (const auto& click : options.input.clicks())
        if (click.x < 0 || click.y < 0 || click.frame < 0)
            std::abort();
    for (const auto& drag : options.input.drags())
        if (drag.fromX < 0 || drag.fromY < 0 || drag.toX < 0 || drag.toY < 0 || drag.fromFrame < 0 ||
            drag.toFrame <= drag.fromFrame)
            std::abort();
    for (const auto& key : options.input.keys())
        if (key.frame < 0 || key.keycode == 0)
            std::abort();
    for (const auto& text : options.input.texts())
        if (text.frame < 0 || !platform::PlistCodec::isText(text.text) || text.text.empty())
            std::abort();
    platform::LaunchOptions::usage("usage", extras);
    return 0;
}
