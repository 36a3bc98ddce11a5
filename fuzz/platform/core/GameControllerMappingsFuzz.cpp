// Feeds arbitrary text to the controller mapping reader, as a damaged or foreign gamecontrollerdb.txt would
// reach it: it must take or refuse every line without crashing, and never count more lines than there are.
#include "platform/core/GameControllerMappings.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Every text read logs how many lines it took and refused, which the search would print for every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = platform::GameControllerMappings::addFromText(text, "fuzz");
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (result.added < 0 || result.refused < 0 || result.added + result.refused > lines)
        std::abort();
    return 0;
}
