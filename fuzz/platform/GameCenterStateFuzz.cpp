// Reads arbitrary bytes as the simulated Game Center's "gamecenter.plist": whatever the reader accepts must
// write back to the same state, so a file accepted once is accepted again at the next start.
#include "platform/GameCenter.h"
#include "platform/Log.h"
#include "platform/PlistFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    const auto content = platform::PlistFile::parse(std::span(data, size), nullptr);
    if (!content)
        return 0;
    const auto state = platform::GameCenter::parseState(*content, nullptr);
    if (!state)
        return 0;
    const auto bytes = platform::PropertyValue(platform::GameCenter::encodeState(*state)).toBinaryPlist();
    if (!bytes)
        std::abort();
    const auto again = platform::PlistFile::parse(*bytes, nullptr);
    if (!again || platform::GameCenter::parseState(*again, nullptr) != state)
        std::abort();
    return 0;
}
