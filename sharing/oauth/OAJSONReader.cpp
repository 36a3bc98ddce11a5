/*
 * Parses JSON text straight into a PropertyValue through nlohmann's SAX events, without building a
 * json document first. Open containers wait on a stack; each finished value goes into the
 * container on top, or becomes the result when none is open. A handler that returns false ends the
 * parse, and read() then returns nothing and passes on the reason.
 */
#include "sharing/oauth/OAJSONReader.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <vector>

namespace {

using platform::PropertyValue;

// Builds the value as the parser reads, and stops it at the first container past the depth limit, so a
// hostile reply never costs more than its own size.
class PropertyValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(PropertyValue()); }
    bool boolean(bool value) override { return add(PropertyValue(value)); }
    bool number_integer(number_integer_t value) override { return add(PropertyValue(value)); }
    // Values up to 9223372036854775807 stay integers. A larger one would not fit std::int64_t, so
    // it becomes a double and may lose its last digits.
    bool number_unsigned(number_unsigned_t value) override {
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(PropertyValue(static_cast<double>(value)));
        return add(PropertyValue(static_cast<std::int64_t>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(PropertyValue(value)); }
    bool string(string_t& value) override { return add(PropertyValue(std::move(value))); }
    bool binary(binary_t&) override { return fail("binary data"); }

    bool start_object(std::size_t) override { return open(PropertyValue(PropertyValue::Dictionary{})); }
    // The name waits in the innermost object's slot until its value arrives.
    bool key(string_t& name) override {
        _keys.back() = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(PropertyValue(PropertyValue::Array{})); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& problem) override {
        return fail(problem.what());
    }

    std::optional<PropertyValue> result;
    std::string error;

private:
    // The first reason is kept, so a later one cannot hide it.
    bool fail(std::string why) {
        if (error.empty())
            error = std::move(why);
        return false;
    }

    bool open(PropertyValue container) {
        if (_stack.size() >= static_cast<std::size_t>(OAJSONReader::kMaxDepth))
            return fail("nested deeper than " + std::to_string(OAJSONReader::kMaxDepth));
        _stack.push_back(std::move(container));
        _keys.emplace_back();
        return true;
    }

    // Both stacks are popped before add(), so the container lands in its parent. For {"a":[1]},
    // the closed array goes into the object under "a"; closing the object leaves the stack empty
    // and makes it the result.
    bool close() {
        PropertyValue done = std::move(_stack.back());
        _stack.pop_back();
        _keys.pop_back();
        return add(std::move(done));
    }

    bool add(PropertyValue value) {
        if (_stack.empty()) {
            result = std::move(value);
            return true;
        }
        PropertyValue& into = _stack.back();
        if (PropertyValue::Array* array = into.array())
            array->push_back(std::move(value));
        else
            (*into.dictionary())[_keys.back()] = std::move(value);
        return true;
    }

    std::vector<PropertyValue> _stack;
    // One slot for each open container, pushed and popped together with _stack; an array's slot
    // stays unused.
    std::vector<std::string> _keys;
};

} // namespace

std::optional<PropertyValue> OAJSONReader::read(std::string_view text, std::string* error) {
    PropertyValueBuilder builder;
    // The last argument makes the parse strict: text left over after the value is an error.
    const bool parsed = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    if (!parsed || !builder.result) {
        if (error)
            *error = builder.error.empty() ? "not JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}
