#pragma once

#include <string>
#include <string_view>

// Percent-encoding as OAuth signs and sends parameters: every byte of the UTF-8 text except the unreserved
// letters, digits and "-", ".", "_", "~" becomes "%XX" in upper-case hex ("a b&c=d~" -> "a%20b%26c%3Dd~").
std::string URLEncodedString(std::string_view text);
// The reverse. A "%" not followed by two hex digits stays as it is, and `valid` (when given) turns false.
std::string URLDecodedString(std::string_view text, bool* valid = nullptr);
// The URL up to, not including, its first "?".
std::string URLStringWithoutQuery(std::string_view url);
