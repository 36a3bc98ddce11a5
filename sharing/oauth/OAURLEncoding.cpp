/*
 * Supplies the encoding, decoding and query removal that signing and parameter parsing share.
 */
#include "sharing/oauth/OAURLEncoding.h"

#include "platform/core/PercentEncoding.h"

std::string URLEncodedString(std::string_view text) {
    return platform::percentEncode(text);
}

std::string URLDecodedString(std::string_view text, bool* valid) {
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds test comes first so both digits can be read. "%41" gives 4 * 16 + 1 = 65,
        // "A".
        if (text[i] == '%' && i + 2 < text.size() && platform::hexDigitValue(text[i + 1]) >= 0 &&
            platform::hexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(platform::hexDigitValue(text[i + 1]) * 16 +
                                            platform::hexDigitValue(text[i + 2])));
            // Skips the two digits. Output is never decoded again, so "%2541" becomes "%41", not
            // "A".
            i += 2;
            continue;
        }
        if (text[i] == '%')
            ok = false;
        out.push_back(text[i]);
    }
    if (valid)
        *valid = ok;
    return out;
}

std::string URLStringWithoutQuery(std::string_view url) {
    // Without a "?" the whole URL is kept, as `substr` cuts the length to what is there.
    return std::string(url.substr(0, url.find('?')));
}
