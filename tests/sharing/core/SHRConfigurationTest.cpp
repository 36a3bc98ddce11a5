/*
 * Checks the sharing kit's settings at two levels. SHRConfiguration is a process-wide instance
 * that must be given a configurator once before it is asked for, and that throws otherwise. The
 * configurators answer settings by name: DefaultSHRConfigurator holds the kit's values, and
 * SharingPUConfigurator replaces some of them and lets the rest through. Some settings also take
 * an argument, such as a MIME type or a sharer's name.
 */
#include "sharing/core/SHRConfiguration.h"

#include "engine/core/base/VLException.h"
#include "sharing/core/SharingPUConfigurator.h"

#include <gtest/gtest.h>

namespace {

using platform::PropertyValue;

TEST(SHRConfigurationTest, TheKitIsConfiguredOnceAndKeepsItsConfigurator) {
    // An instance left by an earlier test would make the first two checks fail.
    SHRConfiguration::purgeSharedInstance();
    try {
        SHRConfiguration::sharedInstance();
        ADD_FAILURE() << "an unconfigured kit answered";
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "IllegalStateException");
    }
    // Unlike sharedInstance(), setting() does not throw before the kit is configured but falls
    // back to the default.
    EXPECT_EQ(SHRConfiguration::setting("appName"), PropertyValue("My App Name")) << "the kit's default";

    const RefPtr<SharingPUConfigurator> first = RefPtr<SharingPUConfigurator>::make();
    SHRConfiguration* configuration = SHRConfiguration::sharedInstanceWithConfigurator(first.get());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(SHRConfiguration::sharedInstance(), configuration);
    EXPECT_EQ(configuration->configurator(), first.get());

    // Once the exception has unwound the block, again is gone; if the weak reference is null after
    // that, the refused call held on to nothing.
    WeakRef<SharingPUConfigurator> second;
    try {
        const RefPtr<SharingPUConfigurator> again = RefPtr<SharingPUConfigurator>::make();
        second = again.get();
        SHRConfiguration::sharedInstanceWithConfigurator(again.get());
        ADD_FAILURE() << "a second configuration was accepted";
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "IllegalStateException");
        EXPECT_EQ(e.reason(), "SHRConfiguration has already been configured with a delegate.");
    }
    EXPECT_EQ(second.get(), nullptr) << "the refused configurator is not kept";
    EXPECT_EQ(SHRConfiguration::sharedInstance()->configurator(), first.get());
    SHRConfiguration::purgeSharedInstance();
}

TEST(SHRConfigurationTest, TheGameOverridesItsSettingsAndKeepsTheRest) {
    const RefPtr<DefaultSHRConfigurator> kit = RefPtr<DefaultSHRConfigurator>::make();
    // Held through the base type, so the values below show that the game's answers are reached
    // through the kit's interface.
    const RefPtr<DefaultSHRConfigurator> game = RefPtr<SharingPUConfigurator>::make();
    struct Case {
        const char* name;
        PropertyValue kitValue;
        PropertyValue gameValue;
    };
    // Each row holds the kit's value and the game's. Empty braces mean no value, which is kept
    // apart from an empty string: appShareImageURL has no value in the kit and "" in the game.
    // Names must match exactly, and a colon is part of the name, so "appName:" finds nothing
    // although "appName" does.
    const Case cases[] = {
        {"appName", "My App Name", "Wakeloop"},
        {"appURL", "https://example.com/app", SharingPUConfigurator::kStorePage},
        {"appShareImageURL", {}, ""},
        {"facebookReadPermissions",
         {},
         PropertyValue::Array{"user_games_activity", "friends_games_activity"}},
        {"forcePreIOS6FacebookPosting", false, true},
        {"twitterConsumerKey", "", "Qm7Tz2RkVa9LpXe4HcWn3B"},
        {"twitterSecret", "", "Hv2TsU4aCvN0wAuE6gQnQt3HfMv4RqLk5Nv0YeIm8Yi"},
        {"flickrCallbackUrl", "app://flickr", ""},
        {"facebookWritePermissions", PropertyValue::Array{"publish_actions"},
         PropertyValue::Array{"publish_actions"}},
        {"twitterUseXAuth", 0, 0},
        {"readabilityUseXAuth", 1, 1},
        {"barStyle", "UIBarStyleDefault", "UIBarStyleDefault"},
        {"maxFavCount", 3, 3},
        {"favsPrefixKey", "SHR_FAVS_", "SHR_FAVS_"},
        {"authPrefix", "SHR_AUTH_", "SHR_AUTH_"},
        {"isMailHTML", 1, 1},
        {"mailJPGQuality", 1.0, 1.0},
        {"sharedWithSignature", 0, 0},
        {"popOverSourceRect", "{{0, 0}, {0, 0}}", "{{0, 0}, {0, 0}}"},
        {"modalPresentationStyleForController:", "UIModalPresentationFormSheet",
         "UIModalPresentationFormSheet"},
        {"noSuchSetting", {}, {}},
        {"appName:", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit->value(c.name), c.kitValue);
        EXPECT_EQ(game->value(c.name), c.gameValue);
    }
    // Only its presence is checked, so the address can change without touching the test.
    EXPECT_FALSE(game->value("twitterCallbackUrl").toString().empty()) << "the game's callback is set";
    // The count covers the whole list of names, so adding or removing a setting means changing
    // this number.
    EXPECT_EQ(DefaultSHRConfigurator::settingNames().size(), 71u);
    // Secrecy is decided from the name alone; no configurator object is needed.
    EXPECT_TRUE(DefaultSHRConfigurator::isSecret("twitterSecret"));
    EXPECT_FALSE(DefaultSHRConfigurator::isSecret("appName"));
}

TEST(SHRConfigurationTest, SettingsWithAnArgumentAnswerForIt) {
    const RefPtr<DefaultSHRConfigurator> game = RefPtr<SharingPUConfigurator>::make();
    // Builds the expected array value from plain identifiers.
    const auto sharers = [](std::initializer_list<const char*> ids) {
        PropertyValue::Array array;
        for (const char* id : ids)
            array.emplace_back(id);
        return PropertyValue(array);
    };
    // The colon at the end marks a setting that takes an argument.
    const char* name = "defaultFavoriteSharersForMimeType:";
    // Images and audio add SHRTumblr to the two sharers that text gets. Leaving out the argument
    // gives the same list as text, and so does the separate setting for files.
    EXPECT_EQ(game->value(name, "image/png"), sharers({"SHRMail", "SHREvernote", "SHRTumblr"}));
    EXPECT_EQ(game->value(name, "audio/mpeg"), sharers({"SHRMail", "SHREvernote", "SHRTumblr"}));
    EXPECT_EQ(game->value(name, "text/plain"), sharers({"SHRMail", "SHREvernote"}));
    EXPECT_EQ(game->value(name), sharers({"SHRMail", "SHREvernote"}));
    EXPECT_EQ(game->value("defaultFavoriteFileSharers"), sharers({"SHRMail", "SHREvernote"}));

    // The argument is the name of a sharer; one without a tint of its own, or no argument at all,
    // gives a null value and not a default colour.
    EXPECT_EQ(game->value("barTintForView:", "SHRTwitter"), PropertyValue("#0097DEFF"));
    EXPECT_EQ(game->value("barTintForView:", "SHRFacebook"), PropertyValue("#3B5998FF"));
    EXPECT_TRUE(game->value("barTintForView:", "SHRMail").isNull()) << "the mail composer keeps its tint";
    EXPECT_TRUE(game->value("barTintForView:").isNull());
}

} // namespace
