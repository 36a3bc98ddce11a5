#include "career/CloudUserDefaults.h"

#include "app/settings/GlobalSettings.h"
#include "platform/CloudStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

using platform::Defaults;
using platform::Log;
using platform::PropertyValue;

std::string CloudUserDefaults::mirroredKey(std::string_view key) {
    std::string mirrored = GlobalSettings::sharedInstance()->currentProfSaveStr();
    mirrored += "iCloud";
    mirrored += key;
    return mirrored;
}

PropertyValue CloudUserDefaults::objectForKey(std::string_view key) {
    return Defaults::standard().object(mirroredKey(key));
}

PropertyValue CloudUserDefaults::stringForKey(std::string_view key) {
    return objectForKey(key);
}

bool CloudUserDefaults::boolForKey(std::string_view key) {
    return Defaults::standard().boolForKey(mirroredKey(key));
}

std::int64_t CloudUserDefaults::integerForKey(std::string_view key) {
    return Defaults::standard().integerForKey(mirroredKey(key));
}

float CloudUserDefaults::floatForKey(std::string_view key) {
    return Defaults::standard().floatForKey(mirroredKey(key));
}

bool CloudUserDefaults::valueForKey(std::string_view key) {
    return Defaults::standard().contains(mirroredKey(key));
}

void CloudUserDefaults::setObject(PropertyValue object, std::string_view key) {
    Defaults::standard().set(mirroredKey(key), std::move(object));
}

void CloudUserDefaults::setString(std::string_view string, std::string_view key) {
    setObject(PropertyValue(string), key);
}

void CloudUserDefaults::setBool(bool value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::setInteger(std::int64_t value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::setFloat(float value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::removeObjectForKey(std::string_view key) {
    Defaults::standard().remove(mirroredKey(key));
}

bool CloudUserDefaults::synchronize() {
    std::string error;
    if (platform::Defaults::standard().synchronize(&error))
        return true;
    Log::error("the defaults cannot be saved: %s", error.c_str());
    return false;
}

bool CloudUserDefaults::hasOldICloudInfos() {
    for (const auto& [key, value] : platform::CloudStore::defaultStore().snapshot())
        for (const char* prefix : kOldPrefixes)
            if (key.starts_with(prefix))
                return true;
    return false;
}

void CloudUserDefaults::flushiCloud() {
    platform::CloudStore& cloud = platform::CloudStore::defaultStore();
    for (const auto& [key, value] : cloud.snapshot())
        cloud.remove(key);
    std::string error;
    if (!cloud.synchronize(&error))
        Log::error("the emptied cloud store cannot be written: %s", error.c_str());
}
