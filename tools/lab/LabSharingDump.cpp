/*
 * Prints the sharing kit's state as a text report: settings, sharers, favourites, excluded
 * sharers, stored accounts and network reachability. printSharing first makes sure the kit is
 * configured, because the settings, the prefix of the favourites' keys and the default favourites
 * all come from that configuration. Property values become text through show, and plain lists of
 * names through list.
 */
#include "tools/lab/LabSharingDump.h"

#include "app/shell/AppDelegate.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/NetworkReachability.h"
#include "sharing/core/Reachability.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/ZRKeychain.h"

#include <string>

namespace {

using platform::PropertyValue;

// Calls itself for the elements of an array, so a string and a true flag print as ["SHRMail",
// YES]. The quotes tell an empty string from a missing value, which prints as nothing.
std::string show(const PropertyValue& value) {
    switch (value.type()) {
    case PropertyValue::Type::Null:
        return "nothing";
    case PropertyValue::Type::Bool:
        return value.toBool() ? "YES" : "NO";
    case PropertyValue::Type::String: {
        // Appended piece by piece: GCC 12 misreads a literal joined to a temporary string as an overlap.
        std::string quoted(1, '"');
        return quoted.append(value.toString()).append(1, '"');
    }
    case PropertyValue::Type::Array: {
        std::string out = "[";
        // The opening bracket counts as one character, so a length above 1 means an element is
        // already there and a comma is due.
        for (const PropertyValue& element : *value.array())
            out.append(out.size() > 1 ? ", " : "").append(show(element));
        return out + "]";
    }
    default:
        return value.toString();
    }
}

// Writes names without quotes, unlike show: A and B give [A, B], and no names give [].
std::string list(const std::vector<std::string>& ids) {
    std::string out = "[";
    for (const std::string& id : ids)
        out.append(out.size() > 1 ? ", " : "").append(id);
    return out + "]";
}

} // namespace

void printSharing(std::FILE* out) {
    // Releases the objects autoreleased during the report when the function returns.
    AutoreleasePool pool;
    // Reports run no start-up: the kit is configured here as the game configures it.
    if (!SHRConfiguration::isConfigured())
        AppDelegate::setUpSharing();
    const SHRConfiguration* configuration = SHRConfiguration::sharedInstance();
    std::fprintf(out, "settings:\n");
    for (const std::string& name : DefaultSHRConfigurator::settingNames()) {
        const PropertyValue value = configuration->configurationValue(name);
        // A secret shows only its length, which tells whether it is set (0 for an empty one) and
        // keeps its text out of the output.
        if (DefaultSHRConfigurator::isSecret(name))
            std::fprintf(out, "  %-38s %zu characters\n", name.c_str(), value.toString().size());
        else
            std::fprintf(out, "  %-38s %s\n", name.c_str(), show(value).c_str());
    }
    // Asked for on its own because this setting also takes a sharer's id, while the loop above
    // passes names alone.
    std::fprintf(out, "  %-38s %s\n", "barTintForView: SHRTwitter",
                 show(configuration->configurationValue("barTintForView:", "SHRTwitter")).c_str());

    std::fprintf(out, "sharers:\n");
    for (const auto& [group, ids] : SHR::sharersDictionary())
        std::fprintf(out, "  %-10s %s\n", group.c_str(), show(ids).c_str());

    // Read without storing anything: a report changes no saved state.
    const platform::Defaults& defaults = platform::Defaults::standard();
    const std::string prefix = configuration->configurationValue("favsPrefixKey").toString();
    // Indexed by share type. Type 0 has no default setting, and types from 5 up lie beyond the
    // table; both print [] when nothing is stored.
    static constexpr const char* kDefaults[] = {nullptr, "defaultFavoriteURLSharers",
                                                "defaultFavoriteTextSharers", "defaultFavoriteImageSharers",
                                                "defaultFavoriteFileSharers"};
    std::fprintf(out, "favourites:\n");
    for (int type = 0; type <= SHRItem::SHRShareTypeUserInfo; ++type) {
        // Files keep theirs by MIME type.
        const std::string key =
            prefix + (type == SHRItem::SHRShareTypeFile ? "<MIME>" : std::to_string(type));
        const PropertyValue stored = defaults.object(key);
        const char* fallback = type < 5 ? kDefaults[type] : nullptr;
        // Only an array counts as a stored list; a missing value or one of another type falls back
        // to the default.
        if (stored.array())
            std::fprintf(out, "  %-15s %-22s stored %s\n", key.c_str(),
                         SHRItem::shareTypeToString(type).c_str(), show(stored).c_str());
        else
            std::fprintf(out, "  %-15s %-22s default %s\n", key.c_str(),
                         SHRItem::shareTypeToString(type).c_str(),
                         fallback ? show(configuration->configurationValue(fallback)).c_str() : "[]");
    }
    std::fprintf(out, "excluded: %s\n", list(SHR::excludedSharers()).c_str());

    std::fprintf(out, "credentials:\n");
    for (const std::string& id : SHR::knownSharers()) {
        std::vector<std::string> accounts;
        // A service for which the keychain gives no result leaves the list empty and prints [].
        // Only account names are read from the items, and an item without one is skipped.
        if (const auto items = ZRKeychain::accountsForService(SHR::authServiceForSharer(id)))
            for (const PropertyValue::Dictionary& item : *items) {
                const auto account = item.find(ZRKeychain::kAccountAttribute);
                if (account != item.end())
                    accounts.push_back(account->second.toString());
            }
        std::fprintf(out, "  %-12s %s\n", id.c_str(), list(accounts).c_str());
    }
    // The flags and the status are two separate readings: describe explains these flags, while the
    // status comes from Reachability.
    const std::uint32_t flags = platform::NetworkReachability::shared().flags();
    std::fprintf(
        out, "reachability: status %d (%s)\n",
        static_cast<int>(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus()),
        platform::NetworkReachability::describe(flags).c_str());
}
