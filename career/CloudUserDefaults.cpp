#include "career/CloudUserDefaults.h"

#include "platform/CloudStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

using platform::Log;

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
