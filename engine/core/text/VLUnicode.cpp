/*
 * Converts text between UTF-8 and code points. The decoder checks each sequence's lead byte,
 * continuation bytes and resulting value, and the encoder replaces values that UTF-8 cannot carry,
 * so both directions produce well-formed output.
 */
#include "engine/core/text/VLUnicode.h"

std::u32string vlUTF8ToUTF32(std::string_view text) {
    std::u32string out;
    vlUTF8ToUTF32(text, out);
    return out;
}

void vlUTF8ToUTF32(std::string_view text, std::u32string& out) {
    out.clear();
    // Each code point uses at least one byte, so this is enough for the whole text.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a sequence. For 0xC3 0xA9 one byte follows, and (3 << 6) | 0x29 gives 0xE9.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        // A sequence cut off by the end of the text is refused before its bytes are read.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3Fu);
        }
        // Overlong forms, surrogates and values past the last plane are malformed too.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // `!ok` comes first so that `kMinimum` is not indexed with -1. The overlong 0xC0 0xAF
        // yields 0x2F, below 0x80, and ends as two U+FFFD, one per byte.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < kMinimum[extra]) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

std::string vlUTF32ToUTF8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // 0x20AC becomes 0xE2 0x82 0xAC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
