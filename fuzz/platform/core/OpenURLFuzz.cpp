// Hands arbitrary addresses to the URL opener with a recorder in the desktop opener's place: only an http or
// https address of printable characters without spaces may reach it, and openURL answers what it answered.
#include "platform/core/Log.h"
#include "platform/core/OpenURL.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// A refusal logs a line, which the search would print for nearly every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    int reached = 0;
    platform::setURLOpener([&reached](const std::string& handed) {
        ++reached;
        const bool web = handed.starts_with("https://") || handed.starts_with("http://");
        for (const char c : handed)
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
                std::abort();
        if (!web)
            std::abort();
        return handed.size() % 2 == 0;
    });
    const bool opened = platform::openURL(url);
    if (reached != (platform::isOpenableURL(url) ? 1 : 0))
        std::abort();
    if (opened && reached == 0)
        std::abort();
    platform::setURLOpener(nullptr);
    return 0;
}
