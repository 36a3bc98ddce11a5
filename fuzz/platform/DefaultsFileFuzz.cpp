// Feeds arbitrary bytes to the defaults-file loader, then reads every value the lenient way the game does
// and writes the result back out, as a damaged or hostile defaults file would be handled.
#include "platform/Defaults.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>

namespace {

void touch(const platform::PropertyValue& value) {
    value.toBool();
    value.toInteger();
    value.toDouble();
    value.toString();
    if (const auto* items = value.array())
        for (const auto& item : *items)
            touch(item);
    if (const auto* entries = value.dictionary())
        for (const auto& entry : *entries)
            touch(entry.second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    auto content = platform::Defaults::parse(std::span(data, size));
    if (!content)
        return 0;
    const platform::PropertyValue root(std::move(*content));
    touch(root);
    root.toBinaryPlist();
    return 0;
}
