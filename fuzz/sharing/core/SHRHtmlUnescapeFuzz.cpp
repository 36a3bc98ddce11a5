// Any text as HTML to unescape: references are replaced only when whole, by at most three bytes of UTF-8,
// so the result is never longer than the text; escaping any text never breaks.
#include "sharing/core/SHRHtmlEntities.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string plain = html_stringByUnescapingFromHTML(text);
    if (plain.size() > text.size())
        std::abort();
    (void)html_stringByEscapingForAsciiHTML(text);
    (void)html_stringByEscapingForHTML(text);
    return 0;
}
