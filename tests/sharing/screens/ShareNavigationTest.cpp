/*
 * Tests the drawn navigation bar, its alerts and the login page by sending them taps and key
 * presses as a player would. Pages go into a ShareNavigation, which takes its title and buttons
 * from the top page and slides pages across a screen 480 wide; time moves only when a test calls
 * pass(). Tests that go through the presenter call ShareNavigation::install() first, so that
 * screens are wrapped in this bar. Results are read from counters, from recorded button indexes
 * and from the node tree.
 */
#include "sharing/screens/ShareNavigation.h"

#include "ShareScreenTestSupport.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "platform/core/OpenURL.h"
#include "sharing/screens/SHROAuthView.h"
#include "sharing/screens/ShareStyle.h"

#include <algorithm>

namespace {

using ShareNavigationTest = ShareScreenTest;

SHRViewController* page(const std::string& title) {
    // Autoreleased, so the caller owns nothing; the page lasts beyond the pool only if something
    // such as the navigation retains it.
    auto* made = newAutoreleased<SHRViewController>();
    made->setTitle(title);
    return made;
}

bool shows(const VLNode* node, const std::string& text) {
    // Matches a whole text and not a part of one, so a longer label containing the words does not
    // count.
    const std::vector<std::string> all = ShareScreenTest::texts(node);
    return std::find(all.begin(), all.end(), text) != all.end();
}

TEST_F(ShareNavigationTest, PushAndPopSlideInAThirdOfASecondUnderABackButton) {
    ShareNavigation* navigation = ShareNavigation::navigationWithRootViewController(page("Share"));
    _window->addChild(navigation);
    SHRViewController* first = navigation->topViewController();
    EXPECT_EQ(navigation->leftButtonTitle(), "") << "the first page has no way back";

    SHRViewController* second = page("Login");
    navigation->pushViewController(second);
    EXPECT_EQ(navigation->barTitle(), "Login");
    EXPECT_EQ(navigation->leftButtonTitle(), "Share") << "the back button names the page under";
    EXPECT_TRUE(shows(navigation, "Login"));
    // The new page starts one full screen width to the right and has not moved, as no time has
    // passed, though the bar already shows its title.
    EXPECT_EQ(second->position().x, 480);
    pass(0.15);
    EXPECT_GT(second->position().x, 0);
    EXPECT_LT(second->position().x, 480);
    EXPECT_TRUE(navigation->isSliding());
    // 0.15 + 0.2 = 0.35 seconds, just over the third of a second a slide takes, so the page has
    // arrived and the covered one is removed.
    pass(0.2);
    EXPECT_EQ(second->position().x, 0);
    EXPECT_FALSE(navigation->isSliding());
    EXPECT_EQ(first->parent(), nullptr) << "the covered page has left the screen";

    // B goes back when the page keeps no left button of its own.
    EXPECT_TRUE(navigation->controlEvent(true, ShareStyle::kB));
    EXPECT_EQ(navigation->topViewController(), first);
    // The top page changes as soon as B is pressed; the page that was popped leaves the tree only
    // after its slide, hence another 0.35 seconds.
    pass(0.35);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(first->position().x, 0);
    EXPECT_FALSE(navigation->controlEvent(true, ShareStyle::kB)) << "nothing under the first page";
}

TEST_F(ShareNavigationTest, BarButtonsAnswerTapsAndKeysUnlessOff) {
    ShareNavigation* navigation = ShareNavigation::navigationWithRootViewController(page("Form"));
    _window->addChild(navigation);
    SHRViewController* top = navigation->topViewController();
    // The button actions capture these counters by reference, so they are declared first and live
    // until the test ends.
    int cancels = 0;
    int sends = 0;
    top->setLeftBarButton(SHRBarButton{"Cancel", [&] { ++cancels; }});
    top->setRightBarButton(SHRBarButton{"Send", [&] { ++sends; }, false, true});
    EXPECT_EQ(navigation->rightButtonTitle(), "Send");

    // X is the key for the right button. Key and tap are both tried while Send is off, then both
    // again once it is on, which gives 0 and then 2.
    navigation->controlEvent(true, ShareNavigation::kX);
    tap(CGPoint{470, 305});
    EXPECT_EQ(sends, 0) << "a button that is off does nothing";
    top->setRightBarButtonEnabled(true);
    tap(CGPoint{470, 305});
    navigation->controlEvent(true, ShareNavigation::kX);
    EXPECT_EQ(sends, 2);

    // The tap at the left end and the press of B each run Cancel, and the release adds nothing: 2
    // cancels, which with the 2 sends make the 4 checked last.
    tap(CGPoint{12, 305});
    navigation->controlEvent(true, ShareStyle::kB);
    navigation->controlEvent(false, ShareStyle::kB);
    EXPECT_EQ(cancels, 2) << "a press counts, its release does not";
    tap(CGPoint{240, 150});
    EXPECT_EQ(cancels + sends, 4) << "a tap off the buttons does nothing (and is swallowed)";
}

// The presenter wraps a screen in the drawn controller once it is installed.
TEST_F(ShareNavigationTest, ThePresenterWrapsScreensInTheDrawnBar) {
    ShareNavigation::install();
    SHR::currentHelper()->showViewController(page("Share"));
    ASSERT_EQ(host->shown.size(), 1u);
    // The page was shown bare, so finding a ShareNavigation at the host proves that the presenter
    // added it.
    auto* navigation = dynamic_cast<ShareNavigation*>(host->shown.front().get());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->barTitle(), "Share");
}

TEST_F(ShareNavigationTest, AlertsTakeKeysAndTapsThenGoAndTellTheButton) {
    std::vector<int> chosen;
    const auto record = [&chosen](int index) { chosen.push_back(index); };
    // The cancel button comes first, at index 0, and the other buttons follow from 1. The callback
    // receives these indexes.
    ShareAlert* alert =
        ShareAlert::alertWithTitle("Offline", "Will share later.", "Cancel", {"Retry"}, record);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Retry"}));
    EXPECT_EQ(alert->highlightedIndex(), 1) << "the keys start on the proposed button";
    alert->show();
    EXPECT_EQ(alert->parent(), _window.get());
    EXPECT_EQ(ShareAlert::visibleAlerts(), std::vector<ShareAlert*>{alert});
    // Left moves the highlight from Retry to Cancel without choosing; A then chooses what is
    // highlighted, records 0 and takes the alert off the window.
    alert->controlEvent(true, ShareStyle::kLeft);
    EXPECT_EQ(alert->highlightedIndex(), 0);
    alert->controlEvent(true, ShareStyle::kA);
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_TRUE(ShareAlert::visibleAlerts().empty());
    EXPECT_EQ(alert->parent(), nullptr);

    // A tap on a button chooses it; B chooses the cancel button; an alert given none gets OK.
    ShareAlert* tapped = ShareAlert::alertWithTitle("T", "", "Cancel", {"Retry"}, record);
    tapped->show();
    // A quarter of the alert's width right of the screen's middle is the centre of its right half,
    // where the second of two buttons lies.
    const CGPoint retry{240 + ShareAlert::kWidth / 4, 0};
    int at = -1;
    // Searches down the 320 high screen in steps of 2 until the point falls on button 1, so the
    // test does not depend on the alert's height. If no row hits, at stays -1 and the assertion
    // below stops the test.
    for (float y = 0; y < 320 && at != 1; y += 2)
        if (tapped->buttonAtPoint(CGPoint{retry.x, y}) == 1)
            at = static_cast<int>(y);
    ASSERT_GE(at, 0);
    tap(CGPoint{retry.x, static_cast<float>(at)});
    ShareAlert* keyed = ShareAlert::alertWithTitle("T", "M", "Cancel", {"A", "B"}, record);
    keyed->show();
    // The key B means cancel and records index 0. It has nothing to do with the button labelled
    // "B", which has index 2.
    keyed->controlEvent(true, ShareStyle::kB);
    ShareAlert* plain = ShareAlert::alertWithTitle("", "Done.", "", {}, record);
    EXPECT_EQ(plain->buttonTitles(), std::vector<std::string>{"OK"});
    // One entry each for the key choice, the tap and the B key. The last alert was never shown, so
    // it adds none.
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 0}));
}

// Counts how the login page ended; its callback is never reached.
class PageOutcomeCounter : public Ref, public SHROAuthViewDelegate {
public:
    std::string authorizeCallbackURL() const override { return "http://127.0.0.1/twitter-callback"; }
    void tokenAuthorizeView(SHROAuthView*, bool, const QueryParams&,
                            const std::optional<SHRError>&) override {
        ++reports;
    }
    void tokenAuthorizeCancelledView(SHROAuthView*) override { ++cancels; }
    int reports = 0;
    int cancels = 0;
};

// Any colour of the node or under it, as drawn.
bool drawsColour(const VLNode* node, vlColor3B colour) {
    // A node that has no colour, or another one, is not the end of the search: its children are
    // looked through in turn, and a node without children gives false.
    if (const auto* tinted = dynamic_cast<const VLRGBAProtocol*>(node); tinted && tinted->color() == colour)
        return true;
    return std::any_of(node->children().begin(), node->children().end(),
                       [&colour](const auto& child) { return drawsColour(child.get(), colour); });
}

// The login page under its bar's title and Cancel: the page's own Cancel, the bar's, B and Escape each
// leave it, telling the sharer it was cancelled.
TEST_F(ShareNavigationTest, TheLoginPageIsLeftByEitherCancelByBAndByEscape) {
    ShareNavigation::install();
    // Claims that no address can be opened, so the test starts no browser. The opener is global
    // and is put back after the loop.
    platform::setURLOpener([](const std::string&) { return false; });
    enum class Way { PageButton, BarButton, B, Escape };
    for (const Way way : {Way::PageButton, Way::BarButton, Way::B, Way::Escape}) {
        // A new counter for each way, so that an expected count of 1 belongs to that way alone.
        auto counter = RefPtr<PageOutcomeCounter>::make();
        SHROAuthView* view =
            SHROAuthView::viewWithURL("https://api.example/oauth/authorize?oauth_token=t", counter.get());
        SHR::currentHelper()->showViewController(view);
        // The host keeps the screens of earlier rounds, so the current one is the last and not the
        // first.
        auto* navigation = dynamic_cast<ShareNavigation*>(host->shown.back().get());
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->barTitle(), "Log in");
        EXPECT_EQ(navigation->leftButtonTitle(), "Cancel");
        switch (way) {
        case Way::PageButton: {
            // The rectangle is in the page's own coordinates while tap() takes screen ones, so its
            // centre is converted first.
            const CGRect button = view->cancelButtonRect();
            tap(view->convertToWorldSpace(
                CGPoint{button.origin.x + button.size.width / 2, button.origin.y + button.size.height / 2}));
        } break;
        case Way::BarButton:
            tap(CGPoint{12, 305});
            break;
        case Way::B:
            navigation->controlEvent(true, ShareStyle::kB);
            break;
        case Way::Escape:
            navigation->controlEvent(true, ShareStyle::kPause);
            break;
        }
        EXPECT_EQ(counter->cancels, 1) << "way " << static_cast<int>(way);
        // Cancelling must not also be reported as a finished or failed login, or the sharer would
        // hear of one ending twice.
        EXPECT_EQ(counter->reports, 0);
        EXPECT_FALSE(navigation->isPresented()) << "the page has gone";
        // Clears queued work and autoreleased objects, so that a page left in one round cannot
        // touch the next.
        platform::DispatchQueue::main().drain();
        _pool.drain();
    }
    platform::setURLOpener(nullptr);
}

// A sharer's bar takes the tint the configuration gives its class: Twitter's blue for the Twitter sharer.
TEST_F(ShareNavigationTest, TheBarTakesTheTintTheConfigurationGivesTheSharer) {
    ShareNavigation* navigation = ShareNavigation::navigationWithRootViewController(page("Twitter"));
    _window->addChild(navigation);
    // Same colour as the text form below: 97 in hex is 9 * 16 + 7 = 151 and DE is 13 * 16 + 14 =
    // 222. The final FF is alpha, which this three-part colour leaves out.
    const vlColor3B twitterBlue{0, 151, 222};
    // Checked before tinting too; if the blue were already drawn somewhere, finding it afterwards
    // would prove nothing.
    EXPECT_FALSE(drawsColour(navigation, twitterBlue));
    navigation->setNavigationBarTint("#0097DEFF");
    EXPECT_TRUE(drawsColour(navigation, twitterBlue));
    navigation->setNavigationBarTint("");
    EXPECT_FALSE(drawsColour(navigation, twitterBlue));
}

} // namespace
