#include "tools/lab/LabDump.h"

#include "app/settings/GlobalSettings.h"
#include "platform/Defaults.h"
#include "platform/DeviceProfile.h"

#include <cinttypes>
#include <cstring>
#include <map>
#include <string>

using platform::PropertyValue;

namespace {

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

// A value on one line: numbers and text as they are, containers and data by their size.
std::string describe(const PropertyValue& value) {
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
        return "data, " + std::to_string(value.data()->size()) + " bytes";
    case PropertyValue::Type::Array:
        return "array of " + std::to_string(value.array()->size());
    case PropertyValue::Type::Dictionary:
        return "dictionary of " + std::to_string(value.dictionary()->size());
    case PropertyValue::Type::Object:
        return "object";
    }
    return "?";
}

void printSettings(std::FILE* out) {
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
    for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
        std::fprintf(out, "profile %d: plain prefix \"%s\", mirrored prefix \"%siCloud\"\n", profile,
                     GlobalSettings::profSaveStr(profile).c_str(),
                     GlobalSettings::profSaveStr(profile).c_str());
}

// Every key of the defaults, in three groups: plain keys, plain per-profile keys (prefix and key) and the
// cloud-mirrored per-profile keys (prefix, "iCloud" and key), each per-profile group by profile.
void printDefaults(std::FILE* out) {
    const PropertyValue::Dictionary all = platform::Defaults::standard().snapshot();
    std::map<std::string, const PropertyValue*> plain;
    std::map<int, std::map<std::string, const PropertyValue*>> perProfile, mirrored;
    for (const auto& [key, value] : all) {
        bool placed = false;
        for (int profile = 0; profile < GlobalSettings::ProfileCount && !placed; ++profile) {
            const std::string prefix = GlobalSettings::profSaveStr(profile);
            if (key.starts_with(prefix + "iCloud")) {
                mirrored[profile][key.substr(prefix.size() + 6)] = &value;
                placed = true;
            } else if (key.starts_with(prefix) && key.size() > prefix.size()) {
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
        std::fprintf(out, "  %s = %s\n", key.c_str(), describe(*value).c_str());
    for (const auto& [title, groups] :
         {std::pair{"per-profile", &perProfile}, std::pair{"mirrored", &mirrored}})
        for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile) {
            const auto& keys = (*groups)[profile];
            std::fprintf(out, "%s, profile %d (%zu):\n", title, profile, keys.size());
            for (const auto& [key, value] : keys)
                std::fprintf(out, "  %s = %s\n", key.c_str(), describe(*value).c_str());
        }
}

} // namespace

const std::vector<LabDump>& labDumps() {
    static const std::vector<LabDump> dumps = {
        {"settings", "the device flags, the current profile and the key prefixes of each profile",
         &printSettings},
        {"defaults", "every key of the saved defaults: plain, per profile, and mirrored to the cloud",
         &printDefaults},
    };
    return dumps;
}

const LabDump* findLabDump(const char* name) {
    for (const LabDump& dump : labDumps())
        if (std::strcmp(dump.name, name) == 0)
            return &dump;
    return nullptr;
}
