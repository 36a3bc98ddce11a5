#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Localised texts that take values. The English text is the localisation key and the format; a translation
// comes from outside the program (the bundle's table), so it is never handed to printf. The formatter knows
// only the conversions the game's English texts use:
//
//     %.0f  %.1f  %.2f   a number (double), with no, one or two decimals
//     %d           a whole number (int)
//     %@           a text (std::string)
//     %%           a percent sign
//
// A translation is used only when it has the very conversions of its English text, in the same order;
// otherwise the English text is used, with a log line naming the key.
//
//     LocalizedFormat::format("Boosts coin gains by %.0f%%.", {double(value)});   // "Boosts coin gains by
//     20%."
class LocalizedFormat {
public:
    using Argument = std::variant<double, int, std::string>;

    LocalizedFormat() = delete;

    // The localised text of `key` with the arguments put in. Arguments that do not fit the English text are
    // a programming error: asserted, and the English text is returned as it is.
    static std::string format(std::string_view key, std::initializer_list<Argument> arguments = {});
    static std::string format(std::string_view key, std::span<const Argument> arguments);

    // `text` with the arguments put in; nothing when it holds a conversion the formatter does not know or
    // one that does not fit its argument, or when the count differs.
    static std::optional<std::string> substitute(std::string_view text, std::span<const Argument> arguments);
};
