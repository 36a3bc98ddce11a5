/*
 * Checks two small rules through static functions, with no screen built: which profile slots count
 * as used and under what name, and which title picture goes with which device flags. The first
 * works on the shared settings store and removes its keys again.
 */
#include "menus/front/ProfileBox.h"

#include "app/settings/GlobalSettings.h"
#include "menus/front/MenuButtons.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"

#include "PrivateHome.h"

#include <gtest/gtest.h>

namespace {

using platform::Defaults;
using platform::PropertyValue;

TEST(ProfileBoxTest, ASlotIsInUseWhenItsProfileHasANameAndSlotZeroAlways) {
    struct Case {
        int profile;
        PropertyValue stored; // under the profile's mirrored "name"
        const char* name;
        bool used;
    };
    // Slot 0 is used even with no name. For the others an empty string, the placeholder "--" and a
    // number such as 7 all count as no name.
    const Case cases[] = {
        {0, nullptr, "--", true}, {1, nullptr, "--", false}, {1, "Ann", "Ann", true}, {2, "", "--", false},
        {2, "--", "--", false},   {2, 7, "--", false},       {5, "Bo", "Bo", true},
    };
    for (const Case& c : cases) {
        const std::string key = GlobalSettings::profSaveStr(c.profile) + "iCloudname";
        Defaults::standard().set(key, c.stored);
        EXPECT_EQ(ProfileBox::profileName(c.profile), c.name) << c.profile;
        EXPECT_EQ(ProfileBox::checkIfUsed(c.profile), c.used) << c.profile;
        Defaults::standard().remove(key);
    }
    // Profile 1's keys begin with "?22!", and the name is looked up under "iCloudname" after that
    // prefix, so this key must not count.
    Defaults::standard().set("?22!name", "plain");
    EXPECT_FALSE(ProfileBox::checkIfUsed(1)) << "a plain per-profile key is not the profile's name";
    Defaults::standard().remove("?22!name");
}

TEST(SceneMainMenuTest, TheTitlePictureFollowsTheDevice) {
    GlobalSettings* settings = GlobalSettings::sharedInstance();
    struct Case {
        bool ipad, retina4;
        const char* image;
    };
    for (const Case& c : {Case{false, false, "mainBG.png"}, Case{false, true, "mainBGRetina4.png"},
                          Case{true, false, "mainBG_ipad.png"}}) {
        settings->setIsOnIpad(c.ipad);
        settings->setIsOnRetina4(c.retina4);
        EXPECT_STREQ(MenuButtons::backgroundImageName(), c.image);
    }
}

} // namespace
