#pragma once

#include <string>
#include <string_view>

// Text arrives as UTF-8; layout works on code points. A malformed sequence becomes U+FFFD and costs one
// byte, so any input decodes.
std::u32string vlUTF8ToUTF32(std::string_view text);
// The same into `out`, reusing its storage (text that changes every frame allocates nothing once warm).
void vlUTF8ToUTF32(std::string_view text, std::u32string& out);
std::string vlUTF32ToUTF8(std::u32string_view text);
