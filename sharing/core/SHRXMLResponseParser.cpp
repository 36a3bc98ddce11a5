/*
 * Runs a whole reply through expat and collects its elements in one flat dictionary. parse() gives
 * expat a Session, and the C call-backs pass events on through it to startElement, characters and
 * endElement, which share _currentElementValue as the text buffer. A start tag stores the
 * attributes under the element's name; the end tag replaces them with the text, if there was some.
 * Too deep a nesting or an entity declaration stops expat and fails the parse.
 */
#include "sharing/core/SHRXMLResponseParser.h"

#include "platform/core/Log.h"

#include <expat.h>
#include <limits>
#include <memory>

namespace {

using platform::PropertyValue;

struct Session {
    SHRXMLResponseParser* parser;
    XML_Parser expat;
    int depth = 0;
    bool refused = false;
};

// XML_FALSE makes the stop final, not resumable. Expat may still report the end of an empty
// element afterwards, so onStart counts the depth before it refuses, which keeps onEnd's decrement
// matched.
void stop(Session& session) {
    session.refused = true;
    XML_StopParser(session.expat, XML_FALSE);
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& session = *static_cast<Session*>(user);
    if (++session.depth > SHRXMLResponseParser::kMaxDepth) {
        stop(session);
        return;
    }
    session.parser->startElement(name, attributes);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    auto& session = *static_cast<Session*>(user);
    --session.depth;
    session.parser->endElement(name);
}

void XMLCALL onCharacters(void* user, const XML_Char* text, int length) {
    static_cast<Session*>(user)->parser->characters(std::string_view(text, static_cast<std::size_t>(length)));
}

// A reply has no business declaring entities: refusing them rules out entity expansion attacks.
void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    stop(*static_cast<Session*>(user));
}

// Takes off only ' '; tabs and line breaks stay. For "  401 " the first kept index is 2 and the
// last 4, so 3 characters remain.
std::string trimmedOfSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

SHRXMLResponseParser::SHRXMLResponseParser(std::span<const std::uint8_t> data)
    : _data(data.begin(), data.end()) {}

bool SHRXMLResponseParser::parse() {
    _parsedResponse.clear();
    _currentElementValue.reset();
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> expat(XML_ParserCreate("UTF-8"),
                                                                             &XML_ParserFree);
    // XML_Parse takes its length as an int, so larger data is refused before the cast below could
    // change its size.
    if (!expat || _data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        _xmlParsedSuccessfully = false;
        return false;
    }
    Session session{this, expat.get()};
    XML_SetUserData(expat.get(), &session);
    XML_SetParamEntityParsing(expat.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(expat.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(expat.get(), onCharacters);
    XML_SetEntityDeclHandler(expat.get(), onEntityDeclaration);
    // XML_TRUE marks the last piece of input, so a reply cut off before its closing tag is an
    // error.
    const XML_Status status = XML_Parse(expat.get(), reinterpret_cast<const char*>(_data.data()),
                                        static_cast<int>(_data.size()), XML_TRUE);
    _xmlParsedSuccessfully = status == XML_STATUS_OK && !session.refused;
    if (!_xmlParsedSuccessfully)
        platform::Log::info("sharing: an XML reply cannot be read: %s",
                            session.refused ? "nested too deep or declaring entities"
                                            : XML_ErrorString(XML_GetErrorCode(expat.get())));
    return _xmlParsedSuccessfully;
}

void SHRXMLResponseParser::startElement(const char* name, const char** attributes) {
    _currentElementValue.reset();
    PropertyValue::Dictionary attributeValues;
    for (const char** a = attributes; a && a[0] && a[1]; a += 2)
        attributeValues[a[0]] = a[1];
    _parsedResponse[name] = std::move(attributeValues);
}

// Expat may deliver one run of text in several pieces, so they are appended.
void SHRXMLResponseParser::characters(std::string_view text) {
    if (!_currentElementValue)
        _currentElementValue.emplace();
    _currentElementValue->append(text);
}

// The text is not cleared here: in "<hash><code>401</code></hash>" the end of hash stores "401"
// under "hash" as well. An "error" element keeps its attribute dictionary, where the recursive
// lookup can still find an entry.
void SHRXMLResponseParser::endElement(const char* name) {
    const std::string_view element(name);
    if (element == "errors" || element == "error" || !_currentElementValue)
        return;
    _parsedResponse[std::string(element)] = trimmedOfSpaces(*_currentElementValue);
}

PropertyValue SHRXMLResponseParser::getValueForElement(std::string_view name,
                                                       std::span<const std::uint8_t> response) {
    SHRXMLResponseParser parser(response);
    if (!parser.parse())
        return {};
    return findRecursivelyValueForKey(name, parser.parsedResponse());
}

// Goes depth first in the dictionary's own order, so an entry's nested dictionary is searched
// before the entries after it. A null from a nested search does not end the walk.
PropertyValue SHRXMLResponseParser::findRecursivelyValueForKey(std::string_view key,
                                                               const PropertyValue::Dictionary& dictionary) {
    for (const auto& [entryKey, value] : dictionary) {
        if (entryKey == key)
            return value;
        if (const PropertyValue::Dictionary* inner = value.dictionary()) {
            PropertyValue found = findRecursivelyValueForKey(key, *inner);
            if (!found.isNull())
                return found;
        }
    }
    return {};
}
