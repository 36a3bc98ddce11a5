#include "sharing/core/SHRHtmlEntities.h"

#include "engine/core/text/VLUnicode.h"

#include <algorithm>
#include <optional>

namespace {

// The number of a numeric reference's digits, when every one of them is a digit of the base.
std::optional<std::uint32_t> number(std::string_view digits, int base) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return value;
}

// "&" and ";" included: no longer reference is replaced ("&thetasym;" is the longest entity).
constexpr std::size_t kLongestReference = 10;

// The character a whole reference ("&...;") stands for.
std::optional<char32_t> referenced(std::string_view reference) {
    if (reference.size() < 4 || reference.size() > kLongestReference)
        return std::nullopt;
    const std::string_view inner = reference.substr(1, reference.size() - 2);
    if (inner.front() == '#') {
        const bool hex = inner.size() > 1 && (inner[1] == 'x' || inner[1] == 'X');
        const std::optional<std::uint32_t> unit = number(inner.substr(hex ? 2 : 1), hex ? 16 : 10);
        // A lone surrogate is no character: the reference stays rather than becoming broken text.
        if (!unit || *unit < 1 || *unit > 65534 || (*unit >= 0xD800 && *unit <= 0xDFFF))
            return std::nullopt;
        return *unit;
    }
    for (const SHRHtmlEntity& entity : kSHRAsciiHtmlEscapeMap)
        if (inner == entity.name)
            return entity.unit;
    return std::nullopt;
}

} // namespace

std::string html_stringByEscapingHTMLUsingTable(std::string_view text, std::span<const SHRHtmlEntity> table,
                                                bool escapingUnicode) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t point : vlUTF8ToUTF32(text)) {
        const auto found = std::lower_bound(table.begin(), table.end(), point,
                                            [](const SHRHtmlEntity& e, char32_t p) { return e.unit < p; });
        if (found != table.end() && found->unit == point)
            out.append("&").append(found->name).append(";");
        else if (escapingUnicode && point >= 128)
            out.append("&#").append(std::to_string(point)).append(";");
        else
            out.append(vlUTF32ToUTF8(std::u32string_view(&point, 1)));
    }
    return out;
}

std::string html_stringByEscapingForHTML(std::string_view text) {
    return html_stringByEscapingHTMLUsingTable(text, kSHRHtmlEscapeMap, false);
}

std::string html_stringByEscapingForAsciiHTML(std::string_view text) {
    return html_stringByEscapingHTMLUsingTable(text, kSHRAsciiHtmlEscapeMap, true);
}

std::string html_stringByUnescapingFromHTML(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        // A reference runs to the first ";" after its "&", unless another "&" comes first. Only the longest
        // reference's length is looked at: a text of "&" and no ";" stays linear in its length.
        const std::string_view window = text.substr(amp, kLongestReference);
        const std::size_t semicolon = window.find(';');
        const std::size_t nextAmp = window.find('&', 1);
        std::optional<char32_t> character;
        if (semicolon != std::string_view::npos && semicolon < nextAmp)
            character = referenced(window.substr(0, semicolon + 1));
        if (character) {
            out.append(vlUTF32ToUTF8(std::u32string_view(&*character, 1)));
            i = amp + semicolon + 1;
        } else {
            out.push_back('&');
            i = amp + 1;
        }
    }
    return out;
}
