#pragma once

#include "tools/assetgen/draw/PlistValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace assetgen {

// Serialises a PlistValue as an XML property list: XML declaration, the plist DOCTYPE, tab indentation,
// keys in insertion order. The same tree always gives the same bytes.
class PlistWriter {
public:
    // Throws std::invalid_argument when a string or key holds a control character that XML 1.0 cannot carry.
    static std::string write(const PlistValue& root);

    // Escapes &, < and > for element text.
    static std::string escape(std::string_view text);
    // Standard base64 (RFC 4648) with padding, on one line.
    static std::string base64(std::span<const std::uint8_t> bytes);
};

} // namespace assetgen
