// Any bytes as a JSON reply: a value or nothing, never deeper than the limit.
#include "sharing/oauth/OAJSONReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Counts container levels by recursion: a plain value is 0 and a container is one more than its
// deepest item, so [] gives 1 and [[1], 2] gives 2.
int depth(const platform::PropertyValue& value) {
    int deepest = 0;
    if (const auto* array = value.array())
        for (const auto& item : *array)
            deepest = std::max(deepest, depth(item));
    else if (const auto* dictionary = value.dictionary())
        for (const auto& [key, item] : *dictionary)
            deepest = std::max(deepest, depth(item));
    else
        return 0;
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto value =
        OAJSONReader::read(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    // Both outcomes are checked at once: a value must stay within kMaxDepth, and a refusal must
    // have left a message in error.
    if (value ? depth(*value) > OAJSONReader::kMaxDepth : error.empty())
        std::abort();
    return 0;
}
