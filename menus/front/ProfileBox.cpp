#include "menus/front/ProfileBox.h"

#include "app/settings/GlobalSettings.h"
#include "platform/Defaults.h"

std::string ProfileBox::profileName(int profile) {
    const std::string name =
        platform::Defaults::standard().stringForKey(GlobalSettings::profSaveStr(profile) + "iCloud" + "name");
    return name.empty() ? "--" : name;
}

bool ProfileBox::checkIfUsed(int profile) {
    return profile == 0 || profileName(profile) != "--";
}
