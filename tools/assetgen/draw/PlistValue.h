#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace assetgen {

// One node of an XML property list: a string, integer, real, boolean, data blob, array or dictionary.
// Dictionaries keep their keys in insertion order, so a generated plist has the same bytes on every run and
// reads in the order it was built.
class PlistValue {
public:
    enum class Kind { String, Integer, Real, Boolean, Data, Array, Dict };

    // An empty dictionary, the usual root.
    PlistValue() = default;

    static PlistValue string(std::string text);
    static PlistValue integer(std::int64_t value);
    // Plists have no spelling for NaN or infinity: those are refused with std::invalid_argument.
    static PlistValue real(double value);
    static PlistValue boolean(bool value);
    static PlistValue data(std::vector<std::uint8_t> bytes);
    static PlistValue array();
    static PlistValue dict();

    Kind kind() const { return kind_; }

    // Dictionary only (std::logic_error otherwise). A new key goes last; an existing key keeps its place and
    // gets the new value. Returns the stored value, so nested containers can be filled in place.
    PlistValue& set(std::string key, PlistValue value);
    PlistValue& setString(std::string key, std::string text) {
        return set(std::move(key), string(std::move(text)));
    }
    PlistValue& setInteger(std::string key, std::int64_t value) {
        return set(std::move(key), integer(value));
    }
    PlistValue& setReal(std::string key, double value) { return set(std::move(key), real(value)); }
    PlistValue& setBoolean(std::string key, bool value) { return set(std::move(key), boolean(value)); }
    // Array only (std::logic_error otherwise). Returns the stored value.
    PlistValue& append(PlistValue value);

    // Dictionary lookup; nullptr when the key is absent or this is not a dictionary.
    const PlistValue* find(std::string_view key) const;

    // Children of an array or dictionary; keys() is parallel to children() for a dictionary.
    const std::vector<PlistValue>& children() const { return children_; }
    const std::vector<std::string>& keys() const { return keys_; }

    // The scalar payload; std::bad_variant_access when asked for the wrong kind.
    const std::string& asString() const { return std::get<std::string>(scalar_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(scalar_); }
    double asReal() const { return std::get<double>(scalar_); }
    bool asBoolean() const { return std::get<bool>(scalar_); }
    const std::vector<std::uint8_t>& asData() const { return std::get<std::vector<std::uint8_t>>(scalar_); }

private:
    Kind kind_ = Kind::Dict;
    std::variant<std::monostate, std::string, std::int64_t, double, bool, std::vector<std::uint8_t>> scalar_;
    std::vector<std::string> keys_;
    std::vector<PlistValue> children_;
};

} // namespace assetgen
