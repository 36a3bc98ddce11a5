/*
 * Builds and searches the tree of a property list. The factories set the kind and its payload
 * together, which is what lets a reader pick the right accessor from kind(). Containers hold their
 * nodes by value, and a dictionary pairs keys_[i] with children_[i].
 */
#include "tools/assetgen/draw/PlistValue.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

PlistValue PlistValue::string(std::string text) {
    PlistValue v;
    v.kind_ = Kind::String;
    v.scalar_ = std::move(text);
    return v;
}

PlistValue PlistValue::integer(std::int64_t value) {
    PlistValue v;
    v.kind_ = Kind::Integer;
    v.scalar_ = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("a plist real must be finite");
    PlistValue v;
    v.kind_ = Kind::Real;
    v.scalar_ = value;
    return v;
}

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.kind_ = Kind::Boolean;
    v.scalar_ = value;
    return v;
}

PlistValue PlistValue::data(std::vector<std::uint8_t> bytes) {
    PlistValue v;
    v.kind_ = Kind::Data;
    v.scalar_ = std::move(bytes);
    return v;
}

// The scalar stays empty for containers, so the as...() accessors throw on them.
PlistValue PlistValue::array() {
    PlistValue v;
    v.kind_ = Kind::Array;
    return v;
}

PlistValue PlistValue::dict() {
    return PlistValue();
}

// The returned reference points into a vector: adding another child to the same parent may move
// it, so finish filling a nested container first.
PlistValue& PlistValue::set(std::string key, PlistValue value) {
    if (kind_ != Kind::Dict)
        throw std::logic_error("set() on a plist value that is not a dictionary");
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it != keys_.end()) {
        // Only the value is replaced, along with any subtree it held; the key's index stays the
        // same.
        PlistValue& slot = children_[static_cast<std::size_t>(it - keys_.begin())];
        slot = std::move(value);
        return slot;
    }
    // Both vectors must grow together, or later lookups would pair keys with the wrong values.
    keys_.push_back(std::move(key));
    children_.push_back(std::move(value));
    return children_.back();
}

PlistValue& PlistValue::append(PlistValue value) {
    if (kind_ != Kind::Array)
        throw std::logic_error("append() on a plist value that is not an array");
    children_.push_back(std::move(value));
    return children_.back();
}

const PlistValue* PlistValue::find(std::string_view key) const {
    if (kind_ != Kind::Dict)
        return nullptr;
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    return it == keys_.end() ? nullptr : &children_[static_cast<std::size_t>(it - keys_.begin())];
}

} // namespace assetgen
