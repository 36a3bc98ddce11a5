// Any bytes as a service's XML reply: the parser answers a flat dictionary or nothing, never follows an
// entity out of the reply and never recurses past its depth limit.
#include "sharing/core/SHRXMLResponseParser.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    SHRXMLResponseParser parser(std::span(data, size));
    if (parser.parse()) {
        // Flat: values are texts or attribute dictionaries of texts.
        for (const auto& [name, value] : parser.parsedResponse()) {
            if (const auto* attributes = value.dictionary()) {
                for (const auto& [attribute, text] : *attributes)
                    if (!text.string())
                        std::abort();
            } else if (!value.string()) {
                std::abort();
            }
        }
    } else if (!parser.parsedResponse().empty() && parser.xmlParsedSuccessfully()) {
        std::abort();
    }
    (void)SHRXMLResponseParser::getValueForElement("code", std::span(data, size));
    return 0;
}
