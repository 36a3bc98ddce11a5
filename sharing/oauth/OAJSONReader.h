#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

// Reads a service's JSON reply (user information, errors) into a property value: objects become
// dictionaries, arrays arrays, null a null value, integers integers (above the signed 64-bit range, reals).
// Replies come from the network, so the reader takes one strict JSON text and nothing after it, valid UTF-8
// only, nested at most kMaxDepth deep; anything else reads as nothing, with `error` telling why.
class OAJSONReader {
public:
    static constexpr int kMaxDepth = 64;

    static std::optional<platform::PropertyValue> read(std::string_view text, std::string* error = nullptr);
};
