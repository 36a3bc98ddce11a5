/*
 * Drives the presenter of share screens through a fake host, a clock moved by hand and a sharer
 * list in a temporary file. A screen goes from the presenter to the host; a dismissal comes back
 * only when the test runs the stored completion and drains the main queue, and a waiting screen
 * follows once the clock has moved on. Favourites and exclusions are read from the standard
 * defaults, which SetUp empties. Credentials go to the keychain, which the fixture does not clear,
 * so the test that stores them removes them itself.
 */
#include "sharing/core/SHR.h"

#include "SharingTestSupport.h"
#include "TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/core/ZRKeychain.h"

#include <gtest/gtest.h>

namespace {

using platform::Defaults;
using platform::PropertyValue;
using Ids = std::vector<std::string>;

// Shows screens at once and lets a test decide when a dismissal has ended.
class FakeHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool) override {
        // Holds a reference, so a screen can still be examined after the presenter has let it go.
        shown.emplace_back(screen);
        screen->setPresented(true);
        return true;
    }
    void dismissViewController(SHRViewController* screen, bool, std::function<void()> completion) override {
        // The screen counts as gone at once, but the completion is only stored: until a test calls
        // it, the presenter stays in the middle of its dismissal.
        screen->setPresented(false);
        dismissals.push_back(std::move(completion));
    }
    std::vector<RefPtr<SHRViewController>> shown;
    std::vector<std::function<void()>> dismissals;
};

class TwitterScreen : public SHRViewController {
public:
    std::string className() const override { return "SHRTwitter"; }
};

// The game's configurator on a sharer list of the test's own.
class ListedConfigurator : public SharingPUConfigurator {
public:
    // Takes a full path, which sharersPlistName() hands on in place of a plain name, so a test can
    // rewrite the list while it runs.
    explicit ListedConfigurator(std::string list) : _list(std::move(list)) {}
    Value sharersPlistName() const override { return _list; }
    Value barStyle() const override { return "UIBarStyleBlackOpaque"; }

private:
    std::string _list;
};

class SHRTest : public ConfiguredSharingTest {
protected:
    void SetUp() override {
        const PropertyValue sharers(
            PropertyValue::Dictionary{{"actions", PropertyValue::Array{"SHRMail", "SHRCopy"}},
                                      {"services", PropertyValue::Array{"SHRTwitter", "SHRFacebook"}}});
        // Written before the base SetUp configures the kit, so the list is there whenever it is
        // first read.
        ASSERT_TRUE(platform::AtomicFile::write(list, *sharers.toBinaryPlist()));
        ConfiguredSharingTest::SetUp();
        // Favourites and exclusions left by one test would change the order the next one expects.
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
        // Delayed blocks now come due only when a test advances this clock, so no test sleeps or
        // depends on the machine's speed.
        platform::DispatchQueue::main().setClock(clock);
        host = RefPtr<FakeHost>::make();
        SHR::setScreenHost(host.get());
    }
    void TearDown() override {
        host->dismissals.clear(); // they hold the presenter, which holds the host
        // Runs what is still due while the test's clock is in place; the system clock comes back
        // for later tests after that.
        platform::DispatchQueue::main().drain();
        platform::DispatchQueue::main().setClock(platform::DispatchClock::system());
        ConfiguredSharingTest::TearDown();
    }
    // Called from the base SetUp, which runs after construction, so this override is the one used.
    RefPtr<DefaultSHRConfigurator> configurator() override { return RefPtr<ListedConfigurator>::make(list); }

    TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    const std::string list = dir.path("sharers.plist");
    AutoreleasePool pool;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    RefPtr<FakeHost> host;
};

TEST_F(SHRTest, ScreensAreShownOneAtATime) {
    SHR* shr = SHR::currentHelper();
    RefPtr<SHRViewController> first = RefPtr<TwitterScreen>::make();
    RefPtr<SHRViewController> second = RefPtr<SHRViewController>::make();
    int finished = 0;
    auto heard = platform::NotificationCenter::defaultCenter().observe(
        SHR::kHideCurrentViewFinished, [&](const platform::Notification&) { ++finished; });

    shr->showViewController(first.get());
    ASSERT_EQ(host->shown.size(), 1u);
    auto* navigation = host->shown[0]->navigationController();
    ASSERT_NE(navigation, nullptr) << "wrapped in a navigation controller";
    EXPECT_EQ(navigation->topViewController(), first.get());
    EXPECT_EQ(navigation->navigationBarStyle(), 1);
    EXPECT_EQ(navigation->modalPresentationStyle(), SHRViewController::FormSheet);

    // A screen is up, so this call stores the new one as pending and asks the host to dismiss the
    // old one; nothing is shown yet.
    shr->showViewController(second.get());
    EXPECT_EQ(host->shown.size(), 1u) << "the second waits for the first to go";
    EXPECT_TRUE(shr->isDismissingView());
    EXPECT_EQ(shr->pendingView(), second.get());
    ASSERT_EQ(host->dismissals.size(), 1u);
    // Plays the host's end of the animation. The drain after it lets the presenter finish its work
    // on the main queue and post the notification.
    host->dismissals[0]();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(shr->isDismissingView());
    EXPECT_EQ(shr->currentView(), nullptr);
    // 0.019 s is just short of the delay of 0.02 s; the 0.002 s added below make 0.021 s and let
    // the show run.
    clock->advanceSeconds(0.019);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(host->shown.size(), 1u);
    clock->advanceSeconds(0.002);
    platform::DispatchQueue::main().drain();
    ASSERT_EQ(host->shown.size(), 2u) << "shown 0.02 s after the first has gone";
    EXPECT_EQ(host->shown[1]->navigationController()->topViewController(), second.get());
    EXPECT_EQ(shr->pendingView(), nullptr);
}

// A screen asked for in the moment between a dismissal and the pending screen's show is shown at once,
// and the waiting one is dropped. Its delayed show must go too: held, it kept the presenter and its screen
// alive after their owner let go, and a second such moment left two delayed shows, one of them showing a
// later pending screen early.
TEST_F(SHRTest, AScreenShownBeforeThePendingOneDropsItsDelayedShow) {
    SHR* shr = SHR::currentHelper();
    // Shows a screen and, if that started a dismissal, completes it at once. The list is swapped
    // for an empty one before the completion runs, so the next call does not run an old completion
    // again. The screen comes by value, so afterwards only the presenter and the host can keep it
    // alive.
    const auto show = [&](RefPtr<SHRViewController> screen) {
        shr->showViewController(screen.get());
        if (!host->dismissals.empty()) {
            std::exchange(host->dismissals, {}).front()();
            platform::DispatchQueue::main().drain();
        }
    };
    show(RefPtr<SHRViewController>::make());
    // Leaves the gap this test is about: the first screen is gone, the second is pending, and its
    // show is due at 0.02 s.
    show(RefPtr<SHRViewController>::make());
    ASSERT_NE(shr->pendingView(), nullptr);
    EXPECT_EQ(shr->currentView(), nullptr);
    show(RefPtr<SHRViewController>::make());
    ASSERT_EQ(host->shown.size(), 2u) << "shown at once: nothing was up";
    EXPECT_EQ(shr->pendingView(), nullptr) << "the waiting screen dropped";
    EXPECT_EQ(platform::DispatchQueue::main().pendingCount(), 0u) << "and its delayed show";

    // A screen that waits again is shown 0.02 s after the last dismissal, not earlier.
    clock->advanceSeconds(0.01);
    // Dismissed at 0.01 s, so the new show is due at 0.03 s. The drain at 0.025 s would run a show
    // left over from before, due at 0.02 s; the one at 0.031 s runs the right one.
    show(RefPtr<SHRViewController>::make());
    EXPECT_EQ(platform::DispatchQueue::main().pendingCount(), 1u);
    clock->advanceSeconds(0.015);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(host->shown.size(), 2u);
    clock->advanceSeconds(0.006);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(host->shown.size(), 3u);

    // A delayed show holds no presenter: once its owner lets go, it is gone.
    show(RefPtr<SHRViewController>::make());
    EXPECT_EQ(platform::DispatchQueue::main().pendingCount(), 1u);
    // A weak reference does not keep the presenter alive, so it shows whether anything else does.
    // The raw pointer must not be used after the purge.
    const WeakRef<SHR> presenter(shr);
    SHR::purgeCurrentHelper();
    EXPECT_FALSE(presenter.get()) << "the presenter outlived its purge";
    EXPECT_EQ(platform::DispatchQueue::main().pendingCount(), 0u);
}

TEST_F(SHRTest, AStandaloneScreenIsShownAsItIsAndTheBarIsTintedByClass) {
    SHR* shr = SHR::currentHelper();
    RefPtr<SHRViewController> sheet = RefPtr<SHRViewController>::make();
    // The host gets this very screen, where showViewController() would have wrapped it in a
    // navigation controller.
    shr->showStandaloneViewController(sheet.get());
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_EQ(host->shown[0].get(), sheet.get());
    shr->hideCurrentViewController();
    host->dismissals[0]();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(shr->currentView(), nullptr);

    RefPtr<SHRNavigationController> twitter = RefPtr<SHRNavigationController>::make();
    // The tint is chosen by the text className() returns, so a local type can take a sharer's
    // name.
    struct Tinted : SHRNavigationController {
        std::string className() const override { return "SHRTwitter"; }
    };
    RefPtr<SHRNavigationController> tinted = RefPtr<Tinted>::make();
    shr->showViewController(tinted.get());
    EXPECT_EQ(host->shown.back().get(), tinted.get()) << "a navigation controller is not wrapped again";
    EXPECT_EQ(tinted->navigationBarTint(), "#0097DEFF");

    SHR::setScreenHost(nullptr);
    // Without a host no completion will come, so the presenter has to forget the screen during
    // this call.
    shr->hideCurrentViewControllerAnimated(false);
    EXPECT_EQ(shr->currentView(), nullptr);
    shr->showViewController(twitter.get());
    EXPECT_EQ(shr->currentView(), nullptr) << "nothing shown without a host";
}

TEST_F(SHRTest, StylesFromTheConfigurationsTexts) {
    // The configuration gives styles as texts and the kit turns them into UIKit's numbers: 1 for
    // the black opaque bar, and below 2 for a form sheet and 0 for the transition that covers from
    // the bottom.
    EXPECT_EQ(SHR::barStyle(), 1) << "UIBarStyleBlackOpaque";
    RefPtr<SHRViewController> screen = RefPtr<SHRViewController>::make();
    EXPECT_EQ(SHR::modalPresentationStyleForController(screen.get()), 2);
    EXPECT_EQ(SHR::modalTransitionStyleForController(screen.get()), 0);
}

TEST_F(SHRTest, FavouritesFollowTheirSharers) {
    SHRItem* image = SHRItem::image(platform::PngImage(1, 1));
    // Nothing is stored yet, so these are the starting favourites for an image; Twitter is on the
    // sharer list but not among them.
    EXPECT_EQ(SHR::favoriteSharersForItem(image), (Ids{"SHRMail", "SHRFacebook", "SHRCopy"}));
    SHR::pushOnFavorites("SHRTwitter", image);
    // The key ends in the share type, 3 for an image. The pushed sharer goes to the front and the
    // list keeps three, so SHRCopy drops off the end.
    EXPECT_EQ(Defaults::standard().object("SHR_FAVS_3"),
              PropertyValue(PropertyValue::Array{"SHRTwitter", "SHRMail", "SHRFacebook"}));

    Defaults::standard().set(SHR::kExcludedKey, PropertyValue::Array{"SHRCopy"});
    // An excluded sharer is not taken in: added at the front, it would have pushed SHRFacebook out
    // of the three.
    SHR::pushOnFavorites("SHRCopy", image);
    EXPECT_EQ(SHR::favoriteSharersForItem(image), (Ids{"SHRTwitter", "SHRMail", "SHRFacebook"}));
    // Exclusions are understood as an array of names and as a dictionary with the names as keys.
    Defaults::standard().set(SHR::kExcludedKey, PropertyValue::Dictionary{{"SHRMail", true}});
    EXPECT_EQ(SHR::favoriteSharersForItem(image), (Ids{"SHRTwitter", "SHRFacebook"}));

    SHRItem* user = SHRItem::item();
    user->setShareType(SHRItem::SHRShareTypeUserInfo);
    EXPECT_EQ(SHR::favoriteSharersForItem(user), Ids{});
    // Even an empty answer is stored, as an empty array and not as a missing key.
    EXPECT_EQ(Defaults::standard().object("SHR_FAVS_5"), PropertyValue(PropertyValue::Array{}));

    SHRItem* file = SHRItem::file({1}, "a.png", "image/png", "A");
    // A file's key ends in its MIME type, not in the share type 4, so each kind of file has
    // favourites of its own.
    EXPECT_EQ(SHR::favoritesKeyForItem(file), "SHR_FAVS_image/png");
    EXPECT_EQ(SHR::favoriteSharersForItem(file), Ids{}) << "Evernote and Tumblr are not on the list";
}

TEST_F(SHRTest, AnUnreadableSharerListPurgesTheFavourites) {
    SHRItem* text = SHRItem::text("hi");
    // A sharer that is not on the list and an entry that is no text are both left out of the
    // answer.
    Defaults::standard().set("SHR_FAVS_2", PropertyValue::Array{"SHRMail", "SHRGone", 3});
    EXPECT_EQ(SHR::favoriteSharersForItem(text), Ids{"SHRMail"});
    ASSERT_TRUE(platform::AtomicFile::write(list, std::string("<plist><dict><key>x</key>")));
    // The list is cut off in the middle and cannot be parsed; dropping the helper makes the next
    // call start from the changed file.
    SHR::purgeCurrentHelper();
    EXPECT_TRUE(SHR::sharersDictionary().empty());
    EXPECT_EQ(SHR::favoriteSharersForItem(text), Ids{});
    // The stored favourites are overwritten, not just hidden, so a repaired list does not bring
    // "SHRMail" back.
    EXPECT_EQ(Defaults::standard().object("SHR_FAVS_2"), PropertyValue(PropertyValue::Array{}));
}

TEST_F(SHRTest, CredentialsLiveUnderTheSharersService) {
    SHR::setAuthValue("key", "accessKey", "SHRTwitter");
    SHR::setAuthValue("secret", "accessSecret", "SHRTwitter");
    SHR::setAuthValue("me", "email", "SHRMail");
    EXPECT_EQ(SHR::getAuthValueForKey("accessKey", "SHRTwitter"), "key");
    // Read past the presenter, to fix the service name: "SHR_AUTH_" followed by the sharer's id.
    // Passwords stored under it are lost to the kit if that form changes.
    EXPECT_EQ(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "accessSecret"), "secret");
    SHR::removeAuthValueForKey("accessKey", "SHRTwitter");
    EXPECT_EQ(SHR::getAuthValueForKey("accessKey", "SHRTwitter"), std::nullopt);

    // Logging out is the sharer class's own: the presenter asks for it, service by service of the list.
    Ids loggedOut;
    // The answer tells whether a sharer class took the logout; false for SHRFacebook is what leads
    // to the log line checked below.
    SHR::setServiceLogout([&loggedOut](const std::string& id) {
        loggedOut.push_back(id);
        if (id != "SHRTwitter")
            return false;
        SHR::removeAuthValueForKey("accessSecret", id);
        return true;
    });
    testing::internal::CaptureStderr();
    SHR::logoutOfAll();
    const std::string log = testing::internal::GetCapturedStderr();
    // The callback refers to a local variable, so it is taken out before that variable goes.
    SHR::setServiceLogout(nullptr);
    // Asked in the order of the list, and the actions SHRMail and SHRCopy not at all.
    EXPECT_EQ(loggedOut, (Ids{"SHRTwitter", "SHRFacebook"}));
    EXPECT_EQ(SHR::getAuthValueForKey("accessSecret", "SHRTwitter"), std::nullopt) << "a service logs out";
    EXPECT_EQ(SHR::getAuthValueForKey("email", "SHRMail"), "me") << "an action keeps its values";
    EXPECT_NE(log.find("no sharer class SHRFacebook to log out of"), std::string::npos) << log;
    // Logging out left this value in place, so the test clears it from the keychain itself.
    SHR::removeAuthValueForKey("email", "SHRMail");

    const SHRError error = SHR::error("Twitter did not answer");
    EXPECT_EQ(error, (SHRError{"sharing", 1, "Twitter did not answer"}));
}

} // namespace
