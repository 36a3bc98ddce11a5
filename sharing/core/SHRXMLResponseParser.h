#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads an XML reply into one flat dictionary from element name to value, so that one element's value can
// be looked up (the Twitter sharer's check for an error code 401):
//
//     SHRXMLResponseParser::getValueForElement("code", reply) -> "401" for "<hash><code>401</code></hash>"
//
// An element's value is the text collected since the most recent start tag, trimmed of spaces, or, when it
// held no text, its attribute dictionary; text inside "error" and "errors" elements is not stored. Replies
// come from the network, so the parser loads no external entity, refuses entity declarations and nesting
// deeper than kMaxDepth; malformed XML reads as nothing.
class SHRXMLResponseParser {
public:
    static constexpr int kMaxDepth = 64;

    explicit SHRXMLResponseParser(std::span<const std::uint8_t> data);

    // Parses the data; whether it was well-formed XML within the limits.
    bool parse();
    bool xmlParsedSuccessfully() const { return _xmlParsedSuccessfully; }
    const platform::PropertyValue::Dictionary& parsedResponse() const { return _parsedResponse; }

    // The value of the first entry named `name` in the parsed reply, searching nested dictionaries too;
    // null for malformed XML or no such entry.
    static platform::PropertyValue getValueForElement(std::string_view name,
                                                      std::span<const std::uint8_t> response);
    static platform::PropertyValue
    findRecursivelyValueForKey(std::string_view key, const platform::PropertyValue::Dictionary& dictionary);

    // The expat handlers' way in.
    void startElement(const char* name, const char** attributes);
    void characters(std::string_view text);
    void endElement(const char* name);

private:
    bool _xmlParsedSuccessfully = false;
    platform::PropertyValue::Dictionary _parsedResponse;
    std::optional<std::string> _currentElementValue;
    std::vector<std::uint8_t> _data;
};
