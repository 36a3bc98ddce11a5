#pragma once

#include <string>
#include <string_view>

namespace platform {

// RFC 3986 percent-encoding, as both web services the kits talk to expect it: every byte except the
// unreserved letters, digits and "-", ".", "_", "~" becomes "%XX" in upper-case hex.
std::string percentEncode(std::string_view text);

// The value of one hex digit of either case, or -1: the decoders differ in how strict they are, not in this.
int hexDigitValue(char c);

} // namespace platform
