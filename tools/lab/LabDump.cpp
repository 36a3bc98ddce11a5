/*
 * Prints the lab's reports on the game's settings, saved defaults, store, Game Center, licence
 * ghost and hardware, and holds the table that names these and the reports made elsewhere. A
 * caller looks a report up with findLabDump and runs it with printLabDump, which also gives the
 * exit code. The reports read their choices from shared state, such as the path behind labDumpFile
 * or the course viewer's licence id, so the options must be handled before a report runs.
 */
#include "tools/lab/LabDump.h"

#include "app/settings/GlobalSettings.h"
#include "app/settings/NSDataZip.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/Hardware.h"
#include "app/shell/LeaderboardViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/WKL_IAP.h"
#include "career/CloudUserDefaults.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/GameCenter.h"
#include "platform/core/PaymentQueue.h"
#include "platform/core/ProductCatalogue.h"
#include "race/actors/GhostData.h"
#include "race/actors/Hero.h"
#include "tools/lab/CourseViewerLayer.h"
#include "tools/lab/LabAnalyticsDump.h"
#include "tools/lab/LabBetaDump.h"
#include "tools/lab/LabCareerDump.h"
#include "tools/lab/LabCrashDump.h"
#include "tools/lab/LabNetworkDump.h"
#include "tools/lab/LabSharingDump.h"
#include "tools/lab/LabStoryDump.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

using platform::PropertyValue;

namespace {

// The first line comes from the device profile, the rest from the game's own GlobalSettings, so
// the two views of the same device can be compared.
void printGameSettings(std::FILE* out) {
    const platform::DeviceProfile& device = platform::DeviceProfile::current();
    const GlobalSettings* s = GlobalSettings::sharedInstance();
    std::fprintf(out, "device %s: %dx%d points, scale %.0f, %s idiom\n", device.name.c_str(),
                 device.widthPoints, device.heightPoints, device.screenScale,
                 device.idiom == platform::DeviceProfile::Idiom::Pad ? "tablet" : "phone");
    std::fprintf(out, "isOnIpad %s\nisOnRetina4 %s\nisOnMac %s\nTILE_SIZE %d\nGAMEPLAY_FPS %g\n",
                 yesNo(s->isOnIpad()), yesNo(s->isOnRetina4()), yesNo(s->isOnMac()), s->TILE_SIZE(),
                 s->GAMEPLAY_FPS());
    std::fprintf(out,
                 "isOnAtLeastIOS3_2 %s\nisOnAtLeastIOS5 %s\nisOnAtLeastIOS6 %s\nisOnAtLeastIOS7 %s\n"
                 "isOnAtLeastIOS8 %s\n",
                 yesNo(s->isOnAtLeastIOS3_2()), yesNo(s->isOnAtLeastIOS5()), yesNo(s->isOnAtLeastIOS6()),
                 yesNo(s->isOnAtLeastIOS7()), yesNo(s->isOnAtLeastIOS8()));
    std::fprintf(out, "lowEffects %s\nisControllerActivated %s\nisInIAPTransaction %s\n",
                 yesNo(s->lowEffects()), yesNo(s->isControllerActivated()), yesNo(s->isInIAPTransaction()));
    std::fprintf(out, "store amounts: small coins %d, large coins %d, small tools %d, large tools %d\n",
                 s->smallCoinIAP(), s->largeCoinIAP(), s->smallToolIAP(), s->largeToolIAP());
    std::fprintf(out, "currentProfile %d (prefix \"%s\")\n", s->currentProfile(),
                 s->currentProfSaveStr().c_str());
    // A mirrored key is the profile's plain prefix followed by "iCloud"; printDefaults sorts the
    // keys by this same rule.
    for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
        std::fprintf(out, "profile %d: plain prefix \"%s\", mirrored prefix \"%siCloud\"\n", profile,
                     GlobalSettings::profSaveStr(profile).c_str(),
                     GlobalSettings::profSaveStr(profile).c_str());
}

// Every key of the defaults, in three groups: plain keys, plain per-profile keys (prefix and key) and the
// cloud-mirrored per-profile keys (prefix, "iCloud" and key), each per-profile group by profile.
void printDefaults(std::FILE* out) {
    // The maps below store pointers into this snapshot instead of copies of the values, so it must
    // outlive them and stay unchanged until the last line is printed.
    const PropertyValue::Dictionary all = platform::Defaults::standard().snapshot();
    std::map<std::string, const PropertyValue*> plain;
    std::map<int, std::map<std::string, const PropertyValue*>> perProfile, mirrored;
    for (const auto& [key, value] : all) {
        bool placed = false;
        // A key goes to the first profile whose prefix fits, and `placed` ends the search there,
        // so no key is listed under two profiles.
        for (int profile = 0; profile < GlobalSettings::ProfileCount && !placed; ++profile) {
            const std::string prefix = GlobalSettings::profSaveStr(profile);
            // The longer match has to be tried first: a mirrored key also starts with the plain
            // prefix, and would otherwise be listed as a plain per-profile key whose name begins
            // with "iCloud".
            if (key.starts_with(prefix + "iCloud")) {
                // 6 is the length of "iCloud": after a prefix of 5 characters the key's own name
                // starts at position 11.
                mirrored[profile][key.substr(prefix.size() + 6)] = &value;
                placed = true;
            } else if (key.starts_with(prefix) && key.size() > prefix.size()) {
                // A key that is nothing but the prefix has no name left to show, so it falls
                // through to the plain group.
                perProfile[profile][key.substr(prefix.size())] = &value;
                placed = true;
            }
        }
        if (!placed)
            plain[key] = &value;
    }
    std::fprintf(out, "%s: %zu keys\n", platform::Defaults::standard().path().c_str(), all.size());
    std::fprintf(out, "plain (%zu):\n", plain.size());
    for (const auto& [key, value] : plain)
        std::fprintf(out, "  %s = %s\n", key.c_str(), describeValue(*value).c_str());
    for (const auto& [title, groups] :
         {std::pair{"per-profile", &perProfile}, std::pair{"mirrored", &mirrored}})
        for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile) {
            // operator[] makes an empty group for a profile without keys, so its heading is still
            // printed, with a count of 0.
            const auto& keys = (*groups)[profile];
            std::fprintf(out, "%s, profile %d (%zu):\n", title, profile, keys.size());
            for (const auto& [key, value] : keys)
                std::fprintf(out, "  %s = %s\n", key.c_str(), describeValue(*value).c_str());
        }
}

} // namespace

// Describes a value on one line, with its type in front, so that the integer 1, the real 1 and the
// string "1" stay distinct. Containers give only their number of entries; their contents are not
// walked.
std::string describeValue(const PropertyValue& value) {
    // Large enough for the numbers and the data line formatted into it. Strings can have any
    // length, so they are joined as std::string and are not cut.
    char text[64];
    switch (value.type()) {
    case PropertyValue::Type::Null:
        return "null";
    case PropertyValue::Type::Bool:
        return std::string("bool ") + yesNo(value.toBool());
    case PropertyValue::Type::Integer:
        std::snprintf(text, sizeof text, "integer %" PRId64, value.toInteger());
        return text;
    case PropertyValue::Type::Real:
        std::snprintf(text, sizeof text, "real %g", value.toDouble());
        return text;
    case PropertyValue::Type::String:
        return "string \"" + *value.string() + "\"";
    case PropertyValue::Type::Data:
        // The bytes themselves are not printed; the size and the checksum are enough to see
        // whether a blob has changed between two dumps.
        std::snprintf(text, sizeof text, "data, %zu bytes, crc32 %08x", value.data()->size(),
                      NSDataZip::crc32(*value.data()));
        return text;
    case PropertyValue::Type::Array:
        return "array of " + std::to_string(value.array()->size());
    case PropertyValue::Type::Dictionary:
        return "dictionary of " + std::to_string(value.dictionary()->size());
    case PropertyValue::Type::Object:
        return "object";
    }
    // Each case above returns, so this is reached only by a type value that has no case here.
    return "?";
}

// The catalogue the simulated store sells, with each product's index and price as the store screen shows
// them, the store's mode, and the transactions it still holds for the game.
void printStore(std::FILE* out) {
    const std::string path = platform::ProductCatalogue::defaultPath();
    std::string error;
    const auto products = platform::ProductCatalogue::load(path, &error);
    // A catalogue that cannot be read does not end the report: the mode and the unfinished
    // transactions do not depend on it and still follow.
    if (!products) {
        std::fprintf(out, "catalogue %s cannot be read: %s\n", path.c_str(), error.c_str());
    } else {
        std::fprintf(out, "catalogue %s: %zu products\n", path.c_str(), products->size());
        for (const auto& product : *products)
            std::fprintf(out, "  %-14s index %2d  %-16s %s (%s)\n", product->productIdentifier().c_str(),
                         WKL_IAP::getINappIdFromProdIdentifier(product->productIdentifier()),
                         product->localizedTitle().c_str(),
                         Tools::getStringPrice(product->priceLocale(), product->price()).c_str(),
                         product->priceLocale().c_str());
    }
    // The mode's integer value picks the text, so the order must follow the enum's, and a mode
    // added there needs its text here, or the lookup runs past the end of the array.
    const char* modes[] = {"purchases succeed", "purchases fail", "purchases are cancelled", "offline"};
    std::fprintf(out, "mode: %s\n", modes[static_cast<int>(platform::PaymentQueue::modeFromEnvironment())]);
    platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue();
    const auto pending = queue.transactions();
    // Indexed by the transaction's state in the same way: the order and the number of entries must
    // match the state's values.
    const char* states[] = {"purchasing", "purchased", "failed", "restored"};
    std::fprintf(out, "unfinished transactions in %s: %zu\n", queue.statePath().c_str(), pending.size());
    for (const auto& transaction : pending)
        std::fprintf(out, "  %s %s %s\n", transaction->transactionIdentifier().c_str(),
                     transaction->productIdentifier().c_str(), states[transaction->state()]);
}

// The simulated Game Center as the game finds it: the catalogue's boards with the player's best score and
// the achievements with their percent, the sign-in mode, and where the state is kept.
void printGameCenter(std::FILE* out) {
    platform::GameCenter& service = platform::GameCenter::defaultCenter();
    // Same rule as for the store's modes: one text for each value of the Game Center mode, in the
    // enum's order.
    const char* modes[] = {"sign-ins succeed", "sign-ins fail", "sign-ins are cancelled"};
    std::fprintf(out, "mode: %s\n", modes[static_cast<int>(platform::GameCenter::modeFromEnvironment())]);
    std::fprintf(out, "state %s\n", service.statePath().c_str());
    std::fprintf(out, "gcAuthenticated (profile %d): %s\n",
                 GlobalSettings::sharedInstance()->currentProfile(),
                 CloudUserDefaults::boolForKey(GameKitManager::kAuthenticatedKey) ? "YES" : "NO");
    const platform::GameCenterCatalogue& catalogue = service.catalogue();
    // The state holds only what has been stored, while the catalogue says what exists; the loops
    // below walk the catalogue and look each entry up here, so a board that was never played is
    // still listed.
    const platform::GameCenter::StoredState state = service.state();
    std::fprintf(out, "boards: %zu\n", catalogue.leaderboards.size());
    for (const auto& board : catalogue.leaderboards) {
        const auto found = state.scores.find(board.identifier);
        // The dash stands for a board without a stored score, which keeps it apart from a stored
        // score of 0.
        std::string score = "-";
        // An ascending board's score is shown as a lap time with the raw number in brackets, so
        // the stored value can still be checked; a descending board's score is just the number.
        if (found != state.scores.end())
            score = board.ascending ? LeaderboardViewController::formatLap(found->second) + " (" +
                                          std::to_string(found->second) + ")"
                                    : std::to_string(found->second);
        std::fprintf(out, "  %-24s %-10s %-26s %s\n", board.identifier.c_str(),
                     board.ascending ? "ascending" : "descending", board.title.c_str(), score.c_str());
    }
    std::fprintf(out, "achievements: %zu\n", catalogue.achievements.size());
    for (const auto& achievement : catalogue.achievements) {
        const auto found = state.achievements.find(achievement.identifier);
        // An achievement missing from the state is shown as 0 percent, the same as one stored with
        // no progress.
        const double percent = found == state.achievements.end() ? 0 : found->second;
        std::fprintf(out, "  %2d %-20s %-26s %5.1f%%\n",
                     AchievementHandler::getAchievementFromId(achievement.identifier),
                     achievement.identifier.c_str(), achievement.title.c_str(), percent);
    }
    // What the state holds beyond the catalogue, as an older catalogue would have left.
    for (const auto& [board, score] : state.scores)
        if (!catalogue.leaderboard(board))
            std::fprintf(out, "  unknown board %s: %lld\n", board.c_str(), static_cast<long long>(score));
    for (const auto& [identifier, percent] : state.achievements)
        if (!catalogue.achievement(identifier))
            std::fprintf(out, "  unknown achievement %s: %.1f%%\n", identifier.c_str(), percent);
}

// Gives an optional value as text, with "nil" for an absent one. The branch must be `if
// constexpr`: std::to_string does not take a std::string, so an ordinary if would not compile for
// the text values.
template <class T>
std::string orNil(const std::optional<T>& value) {
    if (!value)
        return "nil";
    if constexpr (std::is_same_v<T, std::string>)
        return *value;
    else
        return std::to_string(*value);
}

// The ghost a licence test keeps (--licence ID, 0 by default): its key, its bytes and what they hold.
void printGhost(std::FILE* out) {
    // A negative id, as when no licence has been chosen, becomes 0: -1 reads the ghost of licence
    // 0, and 7 stays 7.
    const int id = std::max(0, CourseViewerLayer::settings().licence);
    const std::string key = Hero::licenseGhostKey(id);
    const platform::PropertyValue::Data bytes = Hero::storedGhostFor(1, id, -1, -1);
    std::fprintf(out, "licence %d ghost, profile %d, key \"%s\"\n", id,
                 GlobalSettings::sharedInstance()->currentProfile(), key.c_str());
    // Having no ghost is a normal result: the key is already printed, so the reader sees which one
    // was looked up, and there is nothing to decode.
    if (bytes.empty()) {
        std::fprintf(out, "no ghost stored\n");
        return;
    }
    // The size and checksum are those of the stored, still compressed bytes, and are printed
    // before decoding, so they show even when the data turns out not to be a ghost.
    std::fprintf(out, "%zu bytes deflated, CRC-32 %08" PRIx32 "\n", bytes.size(), NSDataZip::crc32(bytes));
    std::string why;
    const std::optional<GhostData> ghost = GhostData::unzipped(bytes, &why);
    if (!ghost) {
        std::fprintf(out, "not a ghost: %s\n", why.c_str());
        return;
    }
    std::fprintf(out, "header: boat type %d\n", ghost->rozaType);
    std::fprintf(out, "%zu samples", ghost->samples.size());
    // front() and back() are undefined on an empty vector, so a ghost without samples prints just
    // its count.
    if (!ghost->samples.empty()) {
        const GhostPosData::Value& first = ghost->samples.front();
        const GhostPosData::Value& last = ghost->samples.back();
        std::fprintf(out, ", from %.2f s at (%.1f, %.1f) to %.2f s at (%.1f, %.1f)", double(first.time),
                     double(first.posX), double(first.posY), double(last.time), double(last.posX),
                     double(last.posY));
    }
    // Ends the line begun with the sample count, whether or not the time range was added to it.
    std::fprintf(out, "\n");
}

// Facts held as optionals go through orNil, so one that the machine does not give prints as "nil"
// and the rest of the report goes on.
void printHardware(std::FILE* out) {
    const Hardware hardware;
    std::fprintf(out, "platform %s\nhwmodel %s\n", orNil(hardware.platform()).c_str(),
                 orNil(hardware.hwmodel()).c_str());
    std::fprintf(out, "cpuFrequency %s\nbusFrequency %s\n", orNil(hardware.cpuFrequency()).c_str(),
                 orNil(hardware.busFrequency()).c_str());
    std::fprintf(out, "totalMemory %s\nuserMemory %s\nmaxSocketBufferSize %s\n",
                 orNil(hardware.totalMemory()).c_str(), orNil(hardware.userMemory()).c_str(),
                 orNil(hardware.maxSocketBufferSize()).c_str());
    std::fprintf(out, "totalDiskSpace %s\nfreeDiskSpace %s\n", orNil(hardware.totalDiskSpace()).c_str(),
                 orNil(hardware.freeDiskSpace()).c_str());
    std::fprintf(out, "platformType %d\nplatformString %s\n", hardware.platformType(),
                 hardware.platformString().c_str());
    std::fprintf(out, "macaddress %s\n", orNil(hardware.macaddress()).c_str());
    std::fprintf(out, "version %s\n", Tools::getVersionNumber().c_str());
}

// The table is built on the first call and lives until the program ends, so the pointers that
// findLabDump hands out stay valid. A row gives a name, a description and a print function; the
// crash row leaves that function null and supplies one that returns an exit code instead. Names
// must differ, because the lookup stops at the first match.
const std::vector<LabDump>& labDumps() {
    static const std::vector<LabDump> dumps = {
        {"settings", "the device flags, the current profile and the key prefixes of each profile",
         &printGameSettings},
        {"defaults", "every key of the saved defaults: plain, per profile, and mirrored to the cloud",
         &printDefaults},
        {"store", "the store's catalogue with prices, its mode and its unfinished transactions", &printStore},
        {"gamecenter",
         "the simulated Game Center: its boards with the best scores, the achievements with their percent, "
         "the "
         "sign-in mode",
         &printGameCenter},
        {"hardware", "what the machine tells about itself, and the game's version", &printHardware},
        {"network",
         "the network's reachability flags, each remote service's endpoint (or none), the bundle's facts and "
         "the application state",
         &printNetwork},
        {"analytics",
         "what analytics keeps and sends: its settings, the identifiers, the device's facts and its storage "
         "folder's "
         "files",
         &printAnalytics},
        {"sharing",
         "the sharing kit as the game configures it: its settings (credentials as their length), the "
         "sharers, "
         "the favourites, the hidden sharers, the keychain's accounts and the internet's status",
         &printSharing},
        {"beta",
         "the dormant beta-testing component: its folder, any of its files decoded (--file FILE) and its "
         "bundle "
         "and device reports (--reports)",
         &printBeta},
        {"crash",
         "a crash report file as its text log (--file FILE), the last crash's pending report (--pending), or "
         "the synthetic x86_64 report the tests check (--sample)",
         nullptr, false, &printCrash},
        {"boats", "the 52 boat types with their equipment and totals (--profile N: another profile's locks)",
         &printBoats, true},
        {"equipment", "the 84 equipment definitions with their icons, values and the shop's texts",
         &printEquipment, true},
        {"pilots", "the 85 computer-driven pilots with their colours, mistakes, boosts, guns and boats",
         &printPilots},
        {"profile",
         "a whole profile as the game loads it: player, league, best times, bundles, ghosts and every "
         "stored key of the slot (--profile N)",
         &printProfile, true},
        {"events", "the 100 events with their bundles, opponents and a profile's results (--profile N)",
         &printEvents, true},
        {"ghost", "the ghost a licence test keeps (--licence ID): its header and its samples", &printGhost},
        {"story", "the 53 conversation ids with their keys and a profile's done-flags (--profile N)",
         &printStory, true},
        {"convos", "every conversation's script: steps, speakers, pages, newspapers and closing event",
         &printConvos},
        {"licences",
         "the 22 licence tests with their boats, medal times and a profile's best times (--device D)",
         &printLicences, true},
    };
    return dumps;
}

namespace {

// The one place where the --file path is kept: the option handler writes it through this
// reference, and labDumpFile gives it out read-only.
std::string& chosenFile() {
    static std::string file;
    return file;
}

} // namespace

// One option serves two reports, beta and crash. The handler accepts any text and does not open
// the file, so a bad path shows up only when the report runs.
std::vector<platform::LaunchOptions::Extra> labDumpOptions() {
    return {
        {"--file", "FILE", "dump beta, dump crash: the file to decode",
         [](const std::string& value, std::string&) {
             chosenFile() = value;
             return true;
         }},
    };
}

// Empty until --file is given; printCrash takes the empty path to mean that no file was asked for.
const std::string& labDumpFile() {
    return chosenFile();
}

// The name must match exactly, including upper and lower case, and must not be null, as strcmp
// reads it. An unknown name gives null, which the caller has to check before calling printLabDump.
const LabDump* findLabDump(const char* name) {
    for (const LabDump& dump : labDumps())
        if (std::strcmp(dump.name, name) == 0)
            return &dump;
    return nullptr;
}

// A row with printChecked decides its own exit code, as the crash report does with 0, 1 or 2. Any
// other row must have a print function and counts as successful once it returns, so a ghost that
// cannot be decoded still gives 0.
int printLabDump(const LabDump& dump, std::FILE* out) {
    if (dump.printChecked)
        return dump.printChecked(out);
    dump.print(out);
    return 0;
}
