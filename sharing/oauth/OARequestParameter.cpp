/*
 * Converts between name and value pairs and the text of a query or form body. Pairs are held
 * decoded and encoded only on output, so text read by `parametersFromQuery` can be written or
 * signed again without being escaped twice.
 */
#include "sharing/oauth/OARequestParameter.h"

#include "sharing/oauth/OAURLEncoding.h"

#include <algorithm>

namespace {

std::string formDecoded(std::string_view text) {
    std::string spaced(text);
    // Plus signs are replaced before the escapes are decoded, so that an escaped plus survives:
    // "a+b%2Bc" gives "a b+c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return URLDecodedString(spaced);
}

} // namespace

std::string OARequestParameter::URLEncodedName() const {
    return URLEncodedString(_name);
}

std::string OARequestParameter::URLEncodedValue() const {
    return URLEncodedString(_value);
}

std::string OARequestParameter::URLEncodedNameValuePair() const {
    return URLEncodedName() + "=" + URLEncodedValue();
}

std::vector<OARequestParameter> OARequestParameter::parametersFromQuery(std::string_view text) {
    std::vector<OARequestParameter> parameters;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        // Without a further "&" the rest becomes empty, which ends the loop after this piece.
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty())
            continue;
        // Only the first "=" splits: "a=b=c" is the name "a" with the value "b=c".
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            parameters.emplace_back(formDecoded(piece), "");
        else
            parameters.emplace_back(formDecoded(piece.substr(0, eq)), formDecoded(piece.substr(eq + 1)));
    }
    return parameters;
}
