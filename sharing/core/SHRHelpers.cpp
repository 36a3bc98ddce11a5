/*
 * Looks up and fills in the kit's texts, and wraps the platform's digest, cookie and encoding
 * routines. The first text asked for loads the table from a path that depends on a setting, so the
 * kit has to be configured before then for its own choice to count. SHRLocalizedFormat takes its
 * pattern from SHRLocalizedText.
 */
#include "sharing/core/SHRHelpers.h"

#include "platform/core/Digest.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Localization.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <mutex>
#include <unistd.h>

namespace {

constexpr std::string_view kTable = "Sharing";

void loadTable() {
    const std::string library = SHR::sharingLibraryBundlePath();
    const std::string bundle = SHRConfiguration::setting("localizationInLibraryBundle").toBool()
                                   ? library
                                   : library + "/Sharing.bundle";
    const std::string path = bundle + "/Sharing.plist";
    if (::access(path.c_str(), F_OK) == 0)
        platform::Localization::shared().loadTable(std::string(kTable), path);
}

} // namespace

std::string SHRLocalizedText(std::string_view key) {
    static std::once_flag loaded;
    // Runs once even when threads race, and is not repeated when no table file was found.
    std::call_once(loaded, loadTable);
    return platform::Localization::shared().text(key, kTable);
}

std::string SHRLocalizedFormat(std::string_view format, std::initializer_list<std::string_view> arguments) {
    const std::string localized = SHRLocalizedText(format);
    std::string out;
    out.reserve(localized.size());
    const std::string_view* next = arguments.begin();
    // One pass over the pattern: with "x", "5%% %@" gives "5% x". Inserted arguments are not
    // scanned again, so a "%@" inside one stays as text.
    for (std::size_t i = 0; i < localized.size(); ++i) {
        if (localized[i] == '%' && i + 1 < localized.size() && localized[i + 1] == '@') {
            if (next != arguments.end())
                out.append(*next++);
            // Skips the "@" also when no argument was left.
            ++i;
        } else if (localized[i] == '%' && i + 1 < localized.size() && localized[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else {
            // A "%" at the end or before another character is copied unchanged.
            out.push_back(localized[i]);
        }
    }
    return out;
}

std::string SHREscapedURLString(std::string_view url) {
    return URLEncodedString(url);
}

void convertNSNullsToEmptyStrings(platform::PropertyValue::Dictionary& dictionary) {
    for (auto& [key, value] : dictionary) {
        if (value.isNull())
            value = "";
        else if (platform::PropertyValue::Dictionary* inner = value.dictionary())
            convertNSNullsToEmptyStrings(*inner);
    }
}

std::string md5(std::span<const std::uint8_t> bytes) {
    return platform::Digest::hex(platform::Digest::md5(bytes));
}

void deleteCookiesForURL(const std::string& url) {
    platform::HttpClient::shared().deleteCookiesForUrl(url);
}
