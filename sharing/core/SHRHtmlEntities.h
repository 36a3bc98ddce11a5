#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One character entity: the character's UTF-16 code unit and its name without "&" and ";".
struct SHRHtmlEntity {
    std::uint16_t unit;
    const char* name;
};

extern const std::array<SHRHtmlEntity, 253> kSHRAsciiHtmlEscapeMap;
extern const std::array<SHRHtmlEntity, 33> kSHRHtmlEscapeMap;

// Text in and out of HTML. Texts are UTF-8; a byte that is not UTF-8 is escaped as U+FFFD.
//
// Each character found in the table (sorted by unit) becomes its entity; with `escapingUnicode`, any other
// character from U+0080 up becomes a decimal reference "&#N;"; the rest stays.
std::string html_stringByEscapingHTMLUsingTable(std::string_view text, std::span<const SHRHtmlEntity> table,
                                                bool escapingUnicode);
// Markup and the special characters only, with entities: for text that keeps its accents.
std::string html_stringByEscapingForHTML(std::string_view text);
// Every character outside ASCII, with an entity where HTML 4.01 has one and a number otherwise.
std::string html_stringByEscapingForAsciiHTML(std::string_view text);
// Replaces each reference of 4 to 10 characters: "&#N;" and "&#xH;" for N in 1..65534 (not a lone
// surrogate), and every entity of the HTML 4.01 table. Anything else stays as it is.
std::string html_stringByUnescapingFromHTML(std::string_view text);
