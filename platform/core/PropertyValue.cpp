/*
 * Holds one tagged value and converts, compares, copies and serialises it. `_type` decides which
 * field counts: scalars sit in the value itself, strings, data and containers behind owned
 * pointers, objects behind a counted reference. Lenient reads of text and reals go through
 * `parseDouble` and `saturate`, strict reads give a pointer or null, and failed lookups share one
 * null value. Copying, comparing and `containsObject` recurse through nested containers, while
 * property lists pass through PlistCodec nodes in both directions.
 */
#include "platform/core/PropertyValue.h"

#include "platform/core/PlistCodec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

PropertyValue::PropertyValue(bool value) : _type(Type::Bool), _bool(value) {}
PropertyValue::PropertyValue(IntegerTag, std::int64_t value) : _type(Type::Integer), _integer(value) {}
PropertyValue::PropertyValue(RealTag, double value) : _type(Type::Real), _real(value) {}
// A null pointer becomes an empty string, not a null value; building a std::string from null would
// be undefined.
PropertyValue::PropertyValue(const char* text) : PropertyValue(std::string(text ? text : "")) {}
PropertyValue::PropertyValue(std::string_view text) : PropertyValue(std::string(text)) {}
PropertyValue::PropertyValue(std::string text)
    : _type(Type::String), _string(std::make_unique<std::string>(std::move(text))) {}
PropertyValue::PropertyValue(Data bytes)
    : _type(Type::Data), _data(std::make_unique<Data>(std::move(bytes))) {}
PropertyValue::PropertyValue(Array items)
    : _type(Type::Array), _array(std::make_unique<Array>(std::move(items))) {}
PropertyValue::PropertyValue(Dictionary entries)
    : _type(Type::Dictionary), _dictionary(std::make_unique<Dictionary>(std::move(entries))) {}
// `_type` is declared before `_object` and so initialised first, while `object` can still be
// tested; after the move it would be empty.
PropertyValue::PropertyValue(RefPtr<Ref> object)
    : _type(object ? Type::Object : Type::Null), _object(std::move(object)) {}

PropertyValue::PropertyValue(const PropertyValue& other) {
    copyFrom(other);
}

// Being noexcept, the move constructor lets a growing Array shift its elements instead of
// deep-copying them.
PropertyValue::PropertyValue(PropertyValue&& other) noexcept = default;
PropertyValue& PropertyValue::operator=(PropertyValue&& other) noexcept = default;
PropertyValue::~PropertyValue() = default;

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
    if (this != &other) {
        // The copy is finished before the old contents go, so `v = v["t4"]`, whose source lives
        // inside v, works, and a failed allocation leaves v unchanged.
        PropertyValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Expects a freshly constructed target: pointers that `other` lacks are left as they are, not
// cleared. Containers copy their elements through the copy constructor, which comes back here for
// each one.
void PropertyValue::copyFrom(const PropertyValue& other) {
    _type = other._type;
    _bool = other._bool;
    _integer = other._integer;
    _real = other._real;
    if (other._string)
        _string = std::make_unique<std::string>(*other._string);
    if (other._data)
        _data = std::make_unique<Data>(*other._data);
    if (other._array)
        _array = std::make_unique<Array>(*other._array);
    if (other._dictionary)
        _dictionary = std::make_unique<Dictionary>(*other._dictionary);
    _object = other._object;
}

const char* PropertyValue::typeName(Type type) {
    // There is no default, so a compiler that checks enum switches can point out a new type
    // without a name; "?" answers a value outside the enum.
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "bool";
    case Type::Integer:
        return "integer";
    case Type::Real:
        return "real";
    case Type::String:
        return "string";
    case Type::Data:
        return "data";
    case Type::Array:
        return "array";
    case Type::Dictionary:
        return "dictionary";
    case Type::Object:
        return "object";
    }
    return "?";
}

namespace {

// Reals that do not fit an integer saturate instead of invoking undefined behaviour; NaN reads as 0.
std::int64_t saturate(double value) {
    if (std::isnan(value))
        return 0;
    // The literal rounds up to 2^63, the first double past the integer range, so >= catches it
    // before the cast. The lower bound, -2^63, is exact and is itself the minimum.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

double parseDouble(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first.
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // Parsing stops at the first character that does not fit, so "12km" gives 12. Text without a
    // number, or a number out of range such as "1e999", gives 0.
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

bool PropertyValue::toBool() const {
    switch (_type) {
    case Type::Bool:
        return _bool;
    case Type::Integer:
        return _integer != 0;
    case Type::Real:
        // NaN compares unequal to 0, so without the second test it would read true.
        return _real != 0 && !std::isnan(_real);
    case Type::String: {
        const std::string& s = *_string;
        if (s == "YES" || s == "yes" || s == "true" || s == "TRUE" || s == "Y" || s == "y")
            return true;
        // Other text counts by its whole part: "2" and "1.5" read true, "0.5" and "NO" read false.
        return saturate(parseDouble(s)) != 0;
    }
    default:
        return false;
    }
}

std::int64_t PropertyValue::toInteger() const {
    switch (_type) {
    case Type::Bool:
        return _bool ? 1 : 0;
    case Type::Integer:
        return _integer;
    case Type::Real:
        return saturate(_real);
    case Type::String: {
        std::int64_t value = 0;
        const std::string& s = *_string;
        const char* begin = s.data();
        // Whole numbers are parsed directly, since a double loses digits above 2^53. A leading
        // blank or an overflow fails here and goes on to the double: " 42" gives 42,
        // "9223372036854775808" the maximum.
        if (auto r = std::from_chars(begin, begin + s.size(), value); r.ec == std::errc())
            return value;
        return saturate(parseDouble(s));
    }
    default:
        return 0;
    }
}

double PropertyValue::toDouble() const {
    switch (_type) {
    case Type::Bool:
        return _bool ? 1 : 0;
    case Type::Integer:
        // Magnitudes above 2^53 may round: 9007199254740993 reads as 9007199254740992.
        return static_cast<double>(_integer);
    case Type::Real:
        return _real;
    case Type::String:
        return parseDouble(*_string);
    default:
        return 0;
    }
}

std::string PropertyValue::toString() const {
    switch (_type) {
    case Type::String:
        return *_string;
    case Type::Bool:
        return _bool ? "1" : "0";
    case Type::Integer:
        return std::to_string(_integer);
    case Type::Real: {
        char buffer[32];
        // 17 significant digits are enough to read the same double back, though 0.1 prints as
        // 0.10000000000000001. The longest result has 24 characters, so the buffer holds it.
        std::snprintf(buffer, sizeof buffer, "%.17g", _real);
        return buffer;
    }
    default:
        return {};
    }
}

const std::string* PropertyValue::string() const& {
    return _type == Type::String ? _string.get() : nullptr;
}
const PropertyValue::Data* PropertyValue::data() const& {
    return _type == Type::Data ? _data.get() : nullptr;
}
const PropertyValue::Array* PropertyValue::array() const& {
    return _type == Type::Array ? _array.get() : nullptr;
}
const PropertyValue::Dictionary* PropertyValue::dictionary() const& {
    return _type == Type::Dictionary ? _dictionary.get() : nullptr;
}
PropertyValue::Array* PropertyValue::array() & {
    return _type == Type::Array ? _array.get() : nullptr;
}
PropertyValue::Dictionary* PropertyValue::dictionary() & {
    return _type == Type::Dictionary ? _dictionary.get() : nullptr;
}
Ref* PropertyValue::object() const& {
    return _type == Type::Object ? _object.get() : nullptr;
}

namespace {
const PropertyValue& nullValue() {
    // Built on first use and kept until the program exits, so lookups can hand out a reference to
    // it.
    static const PropertyValue value;
    return value;
}
} // namespace

const PropertyValue& PropertyValue::operator[](std::string_view key) const {
    if (const Dictionary* d = dictionary()) {
        // `find` leaves the dictionary unchanged where the map's own operator[] would insert a
        // missing key, and it compares the view without building a string.
        if (auto it = d->find(key); it != d->end())
            return it->second;
    }
    return nullValue();
}

const PropertyValue& PropertyValue::operator[](std::size_t index) const {
    if (const Array* a = array(); a && index < a->size())
        return (*a)[index];
    return nullValue();
}

bool PropertyValue::containsObject() const {
    if (_type == Type::Object)
        return true;
    if (const Array* a = array()) {
        for (const PropertyValue& item : *a)
            if (item.containsObject())
                return true;
    }
    if (const Dictionary* d = dictionary()) {
        for (const auto& entry : *d)
            if (entry.second.containsObject())
                return true;
    }
    return false;
}

bool operator==(const PropertyValue& a, const PropertyValue& b) {
    using Type = PropertyValue::Type;
    // Numbers are not converted for comparison: integer 1 differs from real 1.0 and from true.
    if (a._type != b._type)
        return false;
    switch (a._type) {
    case Type::Null:
        return true;
    case Type::Bool:
        return a._bool == b._bool;
    case Type::Integer:
        return a._integer == b._integer;
    case Type::Real:
        // NaN differs from itself, so a value holding one does not equal its own copy.
        return a._real == b._real;
    case Type::String:
        return *a._string == *b._string;
    case Type::Data:
        return *a._data == *b._data;
    case Type::Array:
        return *a._array == *b._array;
    case Type::Dictionary:
        return *a._dictionary == *b._dictionary;
    case Type::Object:
        return a._object.get() == b._object.get();
    }
    return false;
}

std::optional<PropertyValue::Data> PropertyValue::toBinaryPlist(std::string* error) const {
    // Both steps get the same `error`, so whichever fails can give its reason.
    PlistCodec::OwnedNode node = PlistCodec::fromValue(*this, error);
    if (!node)
        return std::nullopt;
    return PlistCodec::toBinary(node.get(), error);
}

std::optional<PropertyValue> PropertyValue::fromPlist(std::span<const std::uint8_t> bytes,
                                                      std::string* error) {
    PlistCodec::OwnedNode node = PlistCodec::parse(bytes, error);
    if (!node)
        return std::nullopt;
    return PlistCodec::toValue(node.get(), kMaxDepth, error);
}

} // namespace platform
