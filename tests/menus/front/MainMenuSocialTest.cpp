/*
 * Checks what the title menu's web and share buttons hand on: the addresses opened, the contents
 * of a shared item and the notice of a share's end. The fixture records addresses in place of
 * opening them, and after each test it closes whatever a share left on screen or in the queue.
 * Work posted to the main queue runs when a test drains it, which fixes the moment a share's end
 * arrives.
 */
#include "menus/front/MainMenuTestSupport.h"

#include "menus/front/SocialLinks.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OpenURL.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRMailComposer.h"
#include "sharing/screens/SHRSharer.h"
#include "sharing/screens/ShareAlert.h"

#include <gtest/gtest.h>

namespace {

class MainMenuSocialTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // The opener captures this, so TearDown() has to take it away before the fixture goes.
        // Returning true reports the address as opened.
        platform::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        platform::setURLOpener(nullptr);
        // A mail share leaves its composer up: the player closes it.
        if (auto* composer = dynamic_cast<SHRMailComposer*>(SHR::currentHelper()->currentView()))
            composer->cancel();
        // Runs what closing the composer posted before the alerts are looked for; the second drain
        // does the same for the dismissed alerts. The menu itself goes last, in the base class.
        platform::DispatchQueue::main().drain();
        // Without Twitter's address the Twitter share waits in the queue: its alert goes, and the activity
        // box it hid.
        for (ShareAlert* alert : ShareAlert::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        platform::DispatchQueue::main().drain();
        SHRActivityIndicator::purgeCurrentIndicator();
        SHR::purgeCurrentHelper();
        MainMenuTest::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(MainMenuSocialTest, TheWebButtonsOpenTheirAddresses) {
    MainMenuLayer* menu = build();
    menu->onTwitterButton();
    menu->onFacebookButton();
    menu->onQVButton();
    menu->onGiftButton();
    EXPECT_EQ(opened, (std::vector<std::string>{SocialLinks::kTwitterPage, SocialLinks::kFacebookPage,
                                                SocialLinks::kWebSite, SocialLinks::kStorePage}));
    // No Facebook composer here: pressing its share button shares nothing, whatever the system.
    GlobalSettings::sharedInstance()->setIsOnAtLeastIOS6(true);
    // The system flag is raised only around this press, as the settings are shared. No address is
    // opened in place of the composer, so the count stays at 4.
    menu->onShareFacebookButton();
    GlobalSettings::sharedInstance()->setIsOnAtLeastIOS6(false);
    EXPECT_EQ(menu->sharer(), nullptr);
    EXPECT_EQ(opened.size(), 4u);
}

TEST_F(MainMenuSocialTest, SharesCarryTheGameLinkAndItsIcon) {
    MainMenuLayer* menu = build();
    menu->onShareTwitterButton();
    ASSERT_NE(menu->sharer(), nullptr);
    EXPECT_EQ(menu->sharer()->sharerId(), "SHRTwitter");
    // The next share replaces the sharer that holds this item, so the tweet is checked in full
    // before onShareButton().
    const SHRItem* tweet = menu->sharer()->item();
    EXPECT_EQ(tweet->title(), "Check out Wakeloop on iOS!");
    EXPECT_EQ(tweet->text(), SocialLinks::kStorePage);
    EXPECT_EQ(tweet->URL(), SocialLinks::kStorePage);
    EXPECT_EQ(tweet->shareType(), SHRItem::SHRShareTypeImage);
    ASSERT_TRUE(tweet->imageData().has_value());
    EXPECT_EQ(tweet->imageData()->width, 120);

    menu->onShareButton();
    EXPECT_EQ(menu->sharer()->sharerId(), "SHRMail");
    const SHRItem* mail = menu->sharer()->item();
    EXPECT_EQ(mail->title(), "Wakeloop!");
    EXPECT_EQ(mail->text(),
              std::string("Check out this awesome game! <br/><br/>  ") + SocialLinks::kStorePage);
    // The mail has its link inside the text, so its URL stays empty, where the tweet has the store
    // page in both.
    EXPECT_EQ(mail->URL(), "");
    EXPECT_EQ(mail->shareType(), SHRItem::SHRShareTypeImage);
    EXPECT_TRUE(mail->imageData().has_value());
}

TEST_F(MainMenuSocialTest, AShareThatFinishesAfterTheMenuIsGoneReachesNothing) {
    // Counted before the menu exists, so later numbers show only what a share adds: one observer,
    // gone again with the menu.
    const std::size_t observers = platform::NotificationCenter::defaultCenter().observerCount();
    MainMenuLayer* menu = build();
    menu->popTwitter();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), observers + 1);
    // The sharer keeps itself alive until its end is posted, on the main queue, after the menu is gone.
    WeakRef<MainMenuLayer> gone(menu);
    // The host's hold, the fixture's and those in the autorelease pool all have to go before the
    // weak reference can be empty.
    _menu->removeFromParentAndCleanup(true);
    _menu = nullptr;
    _pool.drain();
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), observers);
    platform::DispatchQueue::main().drain();

    // While the menu is up, the share's end is heard once, from the last sharer only.
    menu = build();
    menu->popMail();
    // popTwitter() replaces the menu's sharer, so this reference keeps the first one alive to send
    // its own end. Two ends are sent and one is counted.
    const RefPtr<SHRSharer> replaced(menu->sharer());
    menu->popTwitter();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), observers + 1);
    replaced->sendDidFinish();
    menu->sharer()->sendDidFinish();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(menu->sharesFinished(), 1);
}

} // namespace
