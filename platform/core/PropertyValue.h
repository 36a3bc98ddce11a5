#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// The one value type of the defaults store, the cloud store, keyed archives and notification payloads: what
// a property list can hold (booleans, integers, reals, strings, data, arrays, dictionaries), plus nothing
// (null) and, inside keyed archives only, a reference to an archivable object.
//
// A value is a value: copies are deep for arrays and dictionaries. Objects are shared by reference, as a
// collection shares its elements. Property lists cannot hold null or objects, so the stores refuse them.
//
//     PropertyValue::Dictionary best;
//     best["t4"] = PropertyValue::Dictionary{{"lap", 41.5}, {"boat", 12}};
//     PropertyValue v(std::move(best));
//     double lap = v["t4"]["lap"].toDouble(); // 41.5; a missing key reads as null, 0, "" ...
class PropertyValue {
public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PropertyValue>;
    // Sorted by key, so files and archives come out the same for the same content.
    using Dictionary = std::map<std::string, PropertyValue, std::less<>>;

    enum class Type { Null, Bool, Integer, Real, String, Data, Array, Dictionary, Object };

    PropertyValue() = default;
    PropertyValue(std::nullptr_t) {}
    PropertyValue(bool value);
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) PropertyValue(T value)
        : PropertyValue(IntegerTag{}, static_cast<std::int64_t>(value)) {}
    template <class T>
    requires std::is_floating_point_v<T> PropertyValue(T value)
        : PropertyValue(RealTag{}, static_cast<double>(value)) {}
    PropertyValue(const char* text);
    PropertyValue(std::string_view text);
    PropertyValue(std::string text);
    PropertyValue(Data bytes);
    PropertyValue(Array items);
    PropertyValue(Dictionary entries);
    // An archivable object (see KeyedArchiver); null makes a null value.
    PropertyValue(RefPtr<Ref> object);
    template <class T>
    requires std::is_base_of_v<Ref, T> PropertyValue(T* object) : PropertyValue(RefPtr<Ref>(object)) {}

    PropertyValue(const PropertyValue& other);
    PropertyValue(PropertyValue&& other) noexcept;
    PropertyValue& operator=(const PropertyValue& other);
    PropertyValue& operator=(PropertyValue&& other) noexcept;
    ~PropertyValue();

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isNumber() const { return _type == Type::Bool || _type == Type::Integer || _type == Type::Real; }
    static const char* typeName(Type type);

    // Lenient reads, as the defaults store gives them: numbers convert into each other (reals truncate
    // toward zero and saturate; NaN reads 0), strings are parsed as numbers ("YES"/"true" read true), and
    // anything else reads 0/false.
    bool toBool() const;
    std::int64_t toInteger() const;
    double toDouble() const;
    // The string, or the decimal text of a number; "" for anything else.
    std::string toString() const;

    // Strict reads: null when the value is of another type. The pointers point into this value, so they
    // cannot be taken from a temporary (keep the value in a variable first).
    const std::string* string() const&;
    const Data* data() const&;
    const Array* array() const&;
    const Dictionary* dictionary() const&;
    Array* array() &;
    Dictionary* dictionary() &;
    Ref* object() const&;
    template <class T>
    T* objectAs() const& {
        return dynamic_cast<T*>(object());
    }
    const std::string* string() const&& = delete;
    const Data* data() const&& = delete;
    const Array* array() const&& = delete;
    const Dictionary* dictionary() const&& = delete;
    Ref* object() const&& = delete;
    template <class T>
    T* objectAs() const&& = delete;

    // Dictionary member or array element; a shared null value when absent or not a container.
    const PropertyValue& operator[](std::string_view key) const;
    const PropertyValue& operator[](std::size_t index) const;

    // Whether an object sits anywhere inside; such values cannot become property lists.
    bool containsObject() const;

    // Deep equality; objects compare by identity.
    friend bool operator==(const PropertyValue& a, const PropertyValue& b);

    // Property-list files: binary on write, binary or XML on read. Null and objects cannot be written
    // (null is returned with `error` filled). Reading refuses inputs over `kMaxPlistBytes` and nesting
    // deeper than `kMaxDepth`, so hostile files cannot exhaust memory or the stack.
    static constexpr std::size_t kMaxPlistBytes = 64u << 20;
    static constexpr int kMaxDepth = 200;
    std::optional<Data> toBinaryPlist(std::string* error = nullptr) const;
    static std::optional<PropertyValue> fromPlist(std::span<const std::uint8_t> bytes,
                                                  std::string* error = nullptr);

private:
    struct IntegerTag {};
    struct RealTag {};
    PropertyValue(IntegerTag, std::int64_t value);
    PropertyValue(RealTag, double value);
    void copyFrom(const PropertyValue& other);

    Type _type = Type::Null;
    bool _bool = false;
    std::int64_t _integer = 0;
    double _real = 0;
    // Strings, data and containers live on the heap; one owner, deep-copied.
    std::unique_ptr<std::string> _string;
    std::unique_ptr<Data> _data;
    std::unique_ptr<Array> _array;
    std::unique_ptr<Dictionary> _dictionary;
    RefPtr<Ref> _object;
};

} // namespace platform
