/*
 * Puts values into localised texts and decides which language's text may receive them. Both format
 * overloads end in the one taking a span, which first fills in the key itself; this checks the
 * arguments whatever the language and leaves a finished English text to fall back on. Only then is
 * the translation looked up and its conversions compared with the key's. substitute works in two
 * walks: conversionsOf and fits check the text against the arguments, and the second walk writes
 * the result, relying on what the first one established.
 */
#include "career/LocalizedFormat.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <cassert>
#include <charconv>
#include <vector>

namespace {

enum class Conversion { Decimals0, Decimals1, Decimals2, Integer, Text };

// The conversions of a text in order, %% left out; nothing when it holds any other use of '%'.
std::optional<std::vector<Conversion>> conversionsOf(std::string_view text) {
    std::vector<Conversion> conversions;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // For a '%' that ends the text, i + 1 equals the size and gives an empty view; no case
        // matches it, so the text is refused.
        const std::string_view rest = text.substr(i + 1);
        if (rest.starts_with('%')) {
            i += 1;
        } else if (rest.starts_with(".0f")) {
            conversions.push_back(Conversion::Decimals0);
            // The loop's ++i steps over the '%' itself, so i moves here only by the three
            // characters after it.
            i += 3;
        } else if (rest.starts_with(".1f")) {
            conversions.push_back(Conversion::Decimals1);
            i += 3;
        } else if (rest.starts_with(".2f")) {
            conversions.push_back(Conversion::Decimals2);
            i += 3;
        } else if (rest.starts_with('d')) {
            conversions.push_back(Conversion::Integer);
            i += 1;
        } else if (rest.starts_with('@')) {
            conversions.push_back(Conversion::Text);
            i += 1;
        } else {
            return std::nullopt;
        }
    }
    return conversions;
}

// Goes by the type the variant holds, without converting: an int given for %.0f is refused. The
// std::get calls in substitute depend on this check.
bool fits(Conversion conversion, const LocalizedFormat::Argument& argument) {
    switch (conversion) {
    case Conversion::Decimals0:
    case Conversion::Decimals1:
    case Conversion::Decimals2:
        return std::holds_alternative<double>(argument);
    case Conversion::Integer:
        return std::holds_alternative<int>(argument);
    case Conversion::Text:
        return std::holds_alternative<std::string>(argument);
    }
    return false;
}

// Rounded as printf rounds, but in no locale: a decimal point whatever the system's language.
void appendFixed(std::string& out, double value, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and two decimals
    // it needs 313 characters.
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        out.append(digits, result.ptr);
}

} // namespace

std::optional<std::string> LocalizedFormat::substitute(std::string_view text,
                                                       std::span<const Argument> arguments) {
    const auto conversions = conversionsOf(text);
    if (!conversions || conversions->size() != arguments.size())
        return std::nullopt;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (!fits((*conversions)[i], arguments[i]))
            return std::nullopt;
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (rest.starts_with('%')) {
            out += '%';
            i += 1;
        } else if (rest.starts_with('.')) {
            // Only .0f, .1f and .2f pass the first walk, so rest[1] is the digit for the decimals:
            // '2' - '0' gives 2.
            appendFixed(out, std::get<double>(arguments[next++]), rest[1] - '0');
            i += 3;
        } else if (rest.starts_with('d')) {
            out += std::to_string(std::get<int>(arguments[next++]));
            i += 1;
        } else {
            out += std::get<std::string>(arguments[next++]);
            i += 1;
        }
    }
    return out;
}

std::string LocalizedFormat::format(std::string_view key, std::initializer_list<Argument> arguments) {
    return format(key, std::span<const Argument>(arguments.begin(), arguments.size()));
}

std::string LocalizedFormat::format(std::string_view key, std::span<const Argument> arguments) {
    const std::optional<std::string> english = substitute(key, arguments);
    if (!english) {
        platform::Log::error("LocalizedFormat: the arguments do not fit \"%.*s\"", int(key.size()),
                             key.data());
        assert(!"the arguments of a localised format fit its English text");
        return std::string(key);
    }
    const std::string translation = platform::Localization::localized(key);
    if (translation == key)
        return *english;
    // The key's conversions are known by now, so a translation with an unknown one, which gives
    // nothing, also differs and is turned down here.
    if (conversionsOf(translation) != conversionsOf(key)) {
        platform::Log::warning(
            "LocalizedFormat: the translation of \"%.*s\" has other conversions than the English "
            "text; the English text is shown",
            int(key.size()), key.data());
        return *english;
    }
    return *substitute(translation, arguments);
}
