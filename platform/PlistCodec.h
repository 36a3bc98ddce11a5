#pragma once

#include "platform/PropertyValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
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

    // Binary or XML; null with `error` filled when the bytes are too large or not a property list.
    static OwnedNode parse(std::span<const std::uint8_t> bytes, std::string* error);
    static std::optional<PropertyValue::Data> toBinary(Node node, std::string* error);

    // A plain value as a node; fails on null and objects (which a property list cannot hold), on strings
    // with an embedded NUL and on text that is not UTF-8.
    static OwnedNode fromValue(const PropertyValue& value, std::string* error);
    // A node as a value; dates read as seconds (a real), UIDs as integers. Fails beyond `maxDepth`.
    static std::optional<PropertyValue> toValue(Node node, int maxDepth, std::string* error);

    // The entries of a dictionary node, in the file's order; the nodes stay owned by the dictionary.
    static std::vector<std::pair<std::string, Node>> dictionaryItems(Node node);

    static bool isValidUtf8(std::string_view text);
};

} // namespace platform
