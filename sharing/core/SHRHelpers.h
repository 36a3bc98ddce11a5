#pragma once

#include "platform/core/PropertyValue.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The sharing kit's small text, data and cookie routines.

// The kit's text for the key, from its "Sharing" table ("Sharing.plist" of the kit's localisation bundle,
// loaded on first use when the bundle has one); the English texts are the keys, so a missing table or
// entry gives the key itself.
std::string SHRLocalizedText(std::string_view key);
// The localised format with each "%@" replaced by the next argument in turn ("%%" is a "%"); a "%@" with no
// argument left is dropped. Every text the kit shows the player goes through it.
std::string SHRLocalizedFormat(std::string_view format,
                               std::initializer_list<std::string_view> arguments = {});
// The URL percent-encoded as OAuth encodes parameters; "" for no URL.
std::string SHREscapedURLString(std::string_view url);
// Nulls become empty texts, in nested dictionaries too (arrays are left as they are).
void convertNSNullsToEmptyStrings(platform::PropertyValue::Dictionary& dictionary);
// The MD5 digest as 32 lower-case hexadecimal digits.
std::string md5(std::span<const std::uint8_t> bytes);
// Forgets every cookie the shared cookie jar would send to the URL.
void deleteCookiesForURL(const std::string& url);
