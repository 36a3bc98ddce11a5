#pragma once

#include <string>
#include <string_view>

// A set of characters (Unicode code points) that a text is cut down to: the characters of a given text, or
// the letters, marks and digits of every script.
class SHRCharacterSet {
public:
    // Unicode's letters, marks and numbers (general categories L, M and N): "ü", "é" and "٣" are in it,
    // spaces, punctuation and symbols are not.
    static SHRCharacterSet alphanumericCharacterSet();
    // The characters of the UTF-8 text.
    static SHRCharacterSet characterSetWithCharactersInString(std::string_view characters);

    bool characterIsMember(char32_t character) const;
    // The UTF-8 text without the characters outside the set (a malformed byte counts as U+FFFD, outside
    // every set but one that names it).
    std::string filtered(std::string_view text) const;

private:
    SHRCharacterSet() = default;

    bool _alphanumeric = false;
    std::u32string _characters;
};
