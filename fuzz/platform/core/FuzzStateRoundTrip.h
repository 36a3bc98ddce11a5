#pragma once

#include "platform/core/Log.h"
#include "platform/core/PlistFile.h"
#include "platform/core/PropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

// Reads arbitrary bytes as the state file of `Service` (its parseState and encodeState): whatever the reader
// accepts must write back to the same state, so that a file accepted once is accepted again at the next
// start.
template <class Service>
int fuzzStateRoundTrip(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    const auto content = platform::PlistFile::parse(std::span(data, size), nullptr);
    if (!content)
        return 0;
    const auto state = Service::parseState(*content, nullptr);
    if (!state)
        return 0;
    const auto bytes = platform::PropertyValue(Service::encodeState(*state)).toBinaryPlist();
    if (!bytes)
        std::abort();
    const auto again = platform::PlistFile::parse(*bytes, nullptr);
    if (!again || Service::parseState(*again, nullptr) != state)
        std::abort();
    return 0;
}
