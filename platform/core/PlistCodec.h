#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The property-list plumbing shared by values, archives and the stores, kept out of the public headers so
// that nothing above platform/ sees libplist. Nodes are libplist's opaque node handles.
class PlistCodec {
public:
    using Node = void*;
    struct NodeDeleter {
        void operator()(void* node) const;
    };
    using OwnedNode = std::unique_ptr<void, NodeDeleter>;

    // Binary or XML; null with `error` filled when the bytes are too large, nested deeper than
    // PropertyValue::kMaxDepth or not a property list.
    //
    // Whatever this hands out the writer takes back: text that is not UTF-8 (a Latin-1 byte, a cut
    // sequence, a lone UTF-16 surrogate) or holds a NUL is read with U+FFFD in place of each bad byte, in
    // values and keys alike, and the read says so in one log line naming `source` (the file or record) and
    // the first key concerned. Refusing such text on write instead would stop every later save of the file.
    static OwnedNode parse(std::span<const std::uint8_t> bytes, std::string* error,
                           std::string_view source = {});
    static std::optional<PropertyValue::Data> toBinary(Node node, std::string* error);

    // A plain value as a node; fails on null and objects (which a property list cannot hold), on strings
    // with an embedded NUL and on text that is not UTF-8.
    static OwnedNode fromValue(const PropertyValue& value, std::string* error);
    // A node as a value; dates read as seconds (a real), UIDs as integers. Fails beyond `maxDepth`.
    static std::optional<PropertyValue> toValue(Node node, int maxDepth, std::string* error);

    // The entries of a dictionary node, in the file's order; the nodes stay owned by the dictionary.
    static std::vector<std::pair<std::string, Node>> dictionaryItems(Node node);

    static bool isValidUtf8(std::string_view text);
    // Text a property list can hold: UTF-8 without a NUL.
    static bool isText(std::string_view text);
    // The text with U+FFFD for every byte that starts no UTF-8 sequence, and for every NUL.
    static std::string mendedText(std::string_view text);
};

} // namespace platform
