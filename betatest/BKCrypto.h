#pragma once

#include <optional>
#include <string>
#include <string_view>

// The beta-testing component's one digest: the SHA-1 of a text, which names the service host of an
// application token.
class BKCrypto {
public:
    // The SHA-1 of the text's UTF-8 bytes (of "" for none) as 40 lower-case hex digits.
    static std::string sha1(std::optional<std::string_view> text);
};
