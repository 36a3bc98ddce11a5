/*
 * Checks the signals telemetry takes from its surroundings: network flags turned into a status, a
 * periodic heartbeat, and page views counted by interposers placed in front of a controller's
 * delegate. Lambdas supply the flags, a manual clock supplies the time, and two small classes play
 * the application's controller and delegate. Status changes and beats arrive as notifications by
 * way of the main dispatch queue, so a test changes the input, drains the queue and then looks at
 * the result. Much of this state belongs to the whole process, which is why sources, clock, page
 * view counter and log level are put back afterwards.
 */
#include "analytics/telemetry/TelemetryHeartBeater.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryPageViewDelegate.h"
#include "analytics/telemetry/TelemetryPageViewDelegateOld.h"
#include "analytics/telemetry/TelemetryReachability.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using platform::NetworkReachability;

TEST(TelemetryReachabilityTest, FlagsBecomeTheComponentsOwnStatus) {
    // Declared ahead of the components made from it, so it is destroyed after them.
    NetworkReachability reachability;
    const RefPtr<TelemetryReachability> internet =
        TelemetryReachability::telemetryReachabilityForInternetConnection(reachability);
    const RefPtr<TelemetryReachability> localWiFi =
        TelemetryReachability::telemetryReachabilityForLocalWiFi(reachability);
    constexpr std::uint32_t R = NetworkReachability::Reachable, C = NetworkReachability::ConnectionRequired,
                            T = NetworkReachability::TransientConnection, W = NetworkReachability::IsWWAN,
                            D = NetworkReachability::IsDirect, L = NetworkReachability::IsLocalAddress;
    // Without Reachable no other flag helps. ConnectionRequired alone still leaves the internet
    // reachable, but together with TransientConnection it does not, and neither does
    // ConnectionOnTraffic. IsWWAN turns WiFi into WWAN. The local WiFi component also wants
    // IsDirect: Reachable alone is not enough for it.
    const struct {
        std::uint32_t flags;
        const RefPtr<TelemetryReachability>& target;
        TelemetryReachability::NetworkStatus status;
    } cases[] = {
        {R | C | T, internet, TelemetryReachability::NotReachable},
        {R | C, internet, TelemetryReachability::ReachableViaWiFi},
        {R | W, internet, TelemetryReachability::ReachableViaWWAN},
        {C | T | W | D, internet, TelemetryReachability::NotReachable},
        {R | L | D, internet, TelemetryReachability::ReachableViaWiFi},
        {R | NetworkReachability::ConnectionOnTraffic, internet, TelemetryReachability::NotReachable},
        {R, localWiFi, TelemetryReachability::NotReachable},
        {R | D, localWiFi, TelemetryReachability::ReachableViaWiFi},
    };
    for (const auto& c : cases) {
        // The lambda holds c by reference, so it has to be replaced before the flags are read
        // again after this round.
        reachability.setSource([&] { return c.flags; });
        EXPECT_EQ(c.target->telemetryCurrentReachabilityStatus(), c.status)
            << NetworkReachability::describe(c.flags) << " for " << c.target->key();
    }
    reachability.setSource([] { return std::uint32_t(R | C | NetworkReachability::InterventionRequired); });
    EXPECT_TRUE(internet->isTelemetryConnectionRequired());
    EXPECT_TRUE(internet->isTelemetryUserInterventionRequired());
    EXPECT_FALSE(internet->isTelemetryConnectionOnDemand());
    // Taken from its lowest byte up, 0x0100007F is 7F, 00, 00, 01, which gives 127.0.0.1.
    EXPECT_EQ(TelemetryReachability::telemetryReachabilityWithAddress(0x0100007F, reachability)->key(),
              "127.0.0.1");
    // An empty host name yields a null pointer instead of a component.
    EXPECT_FALSE(TelemetryReachability::telemetryReachabilityWithHostName("", reachability));
}

TEST(TelemetryReachabilityTest, AChangeOfTheFlagsReachesTheNetworkStateAndIsAnnounced) {
    NetworkReachability& reachability = NetworkReachability::shared();
    // The flags must be in place before the start below, because the first status is expected from
    // them without a refresh or a drain.
    reachability.setSource(
        [] { return std::uint32_t(NetworkReachability::Reachable | NetworkReachability::IsWWAN); });
    TelemetryNetworkUtil::cleanup();
    TelemetryNetworkUtil::initNetworkReachability();
    EXPECT_TRUE(TelemetryNetworkUtil::isNetworkReachable());
    EXPECT_EQ(TelemetryNetworkUtil::networkStatus(), TelemetryNetworkUtil::MobileData);

    // Observing begins after the start, so the counter covers just the two changes that follow.
    int announced = 0;
    const auto subscription = platform::NotificationCenter::defaultCenter().observe(
        TelemetryNetworkUtil::kStatusChangedNotification,
        [&](const platform::Notification&) { ++announced; });
    reachability.setSource([] { return std::uint32_t(0); });
    // The new flags are picked up by the refresh, and the announcement is counted once the queue
    // has been drained.
    reachability.refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(TelemetryNetworkUtil::isNetworkReachable());
    EXPECT_EQ(TelemetryNetworkUtil::networkStatus(), TelemetryNetworkUtil::NoNetwork);
    reachability.setSource([] { return std::uint32_t(NetworkReachability::Reachable); });
    reachability.refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(TelemetryNetworkUtil::networkStatus(), TelemetryNetworkUtil::WiFi);
    TelemetryNetworkUtil::cleanup();
    // The shared object outlives this test, so its source must not stay behind for others.
    reachability.setSource(nullptr);
}

TEST(TelemetryHeartBeaterTest, BeatsEverySecondUntilStopped) {
    auto clock = std::make_shared<platform::ManualClock>();
    // The clock is exchanged before the beater exists, so that its beats are timed by the manual
    // clock from the start.
    platform::DispatchQueue::main().setClock(clock);
    int beats = 0;
    const auto subscription = platform::NotificationCenter::defaultCenter().observe(
        TelemetryHeartBeater::kHeartBeatNotification, [&](const platform::Notification&) { ++beats; });
    const RefPtr<TelemetryHeartBeater> beater = TelemetryHeartBeater::createAndStartInstance(1.0);
    // While one beater runs, a second request returns the same instance and its interval of 5 has
    // no effect: the loop below still sees one beat a second.
    EXPECT_EQ(TelemetryHeartBeater::createAndStartInstance(5.0), beater);
    for (int second = 0; second < 3; ++second) {
        clock->advanceSeconds(1.0);
        platform::DispatchQueue::main().drain();
    }
    EXPECT_EQ(beats, 3);
    beater->stop();
    // Five more seconds would bring five more beats if the timer were still running; the count
    // stays at 3.
    clock->advanceSeconds(5.0);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(beats, 3);
    TelemetryHeartBeater::cleanup();
    platform::DispatchQueue::main().setClock(platform::DispatchClock::system());
}

// A controller as the application would have one: it tells an observer of every new delegate.
class Controller : public PageViewSource {
public:
    explicit Controller(Kind kind) : _kind(kind) {}
    Kind kind() const override { return _kind; }
    PageViewControllerDelegate* delegate() const override { return _delegate; }
    void setDelegate(PageViewControllerDelegate* delegate) override {
        // The delegate is stored before the observer runs, so an observer may call setDelegate
        // itself and its choice stays. That inner call notifies the observer again, which must
        // then stop by itself or the calls never end.
        _delegate = delegate;
        if (_observer)
            _observer(delegate);
    }
    // There is room for one observer: a new one replaces the last, and an empty function ends the
    // notifications.
    void observeDelegate(std::function<void(PageViewControllerDelegate*)> observer) override {
        _observer = std::move(observer);
    }
    std::string description() const override { return "controller"; }

private:
    Kind _kind;
    // Not owned: whoever sets a delegate must keep it alive for as long as it is set here.
    PageViewControllerDelegate* _delegate = nullptr;
    std::function<void(PageViewControllerDelegate*)> _observer;
};

// Notes the selected tabs in order and refuses every selection, so that its answer can be told
// from the "true" an interposer gives when it has nobody to ask.
class AppDelegate : public PageViewControllerDelegate {
public:
    void tabBarControllerDidSelectViewController(PageViewSource&,
                                                 const std::string& viewController) override {
        selected.push_back(viewController);
    }
    std::optional<bool> tabBarControllerShouldSelectViewController(PageViewSource&,
                                                                   const std::string&) override {
        return false;
    }
    std::string description() const override { return "the application's delegate"; }
    std::vector<std::string> selected;
};

class TelemetryPageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TelemetryPageViewInterposer::setPageViewCounter([this] { ++pageViews; });
    }
    // The counter is shared by the interposers and its lambda points at this fixture, so it is
    // emptied before the fixture goes; a later page view would otherwise write to a destroyed
    // object.
    void TearDown() override { TelemetryPageViewInterposer::setPageViewCounter({}); }
    int pageViews = 0;
};

TEST_F(TelemetryPageViewTest, APlainControllerGetsNoInterposer) {
    // The old interposers stay for the process, so those of earlier tests may be there.
    const std::size_t registered = TelemetryPageViewDelegate::registeredCount();
    const std::size_t registeredOld = TelemetryPageViewDelegateOld::registeredCount();
    auto plain = RefPtr<Controller>::make(PageViewSource::Kind::Other);
    TelemetryPageViewDelegate::createDelegateOnTarget(plain);
    TelemetryPageViewDelegateOld::createDelegateOnTarget(plain);
    // Both variants pass over a controller of kind Other, leaving its delegate null and their
    // registries as they were.
    EXPECT_EQ(plain->delegate(), nullptr);
    EXPECT_EQ(TelemetryPageViewDelegate::registeredCount(), registered);
    EXPECT_EQ(TelemetryPageViewDelegateOld::registeredCount(), registeredOld);
}

TEST_F(TelemetryPageViewTest, AReplacedDelegateIsStillCalledAndPageViewsStillCount) {
    auto tabs = RefPtr<Controller>::make(PageViewSource::Kind::TabBarController);
    TelemetryPageViewDelegate::createDelegateOnTarget(tabs);
    PageViewControllerDelegate* interposer = tabs->delegate();
    ASSERT_NE(interposer, nullptr);
    // Without a delegate of the application's own, a tab may always be selected.
    EXPECT_EQ(interposer->tabBarControllerShouldSelectViewController(*tabs, "garage"), true);
    interposer->tabBarControllerDidSelectViewController(*tabs, "garage");
    EXPECT_EQ(pageViews, 1);

    auto application = RefPtr<AppDelegate>::make();
    // Setting the delegate runs the controller's observer, through which the interposer puts
    // itself back in front and takes the application's delegate as the one to forward to.
    tabs->setDelegate(application.get());
    EXPECT_EQ(tabs->delegate(), interposer); // took its place again
    interposer->tabBarControllerDidSelectViewController(*tabs, "shop");
    // Customizing the tabs is no page view: the total of 2 comes from the selections of "garage"
    // and "shop".
    interposer->tabBarControllerWillBeginCustomizingViewControllers(*tabs, {"shop"});
    EXPECT_EQ(pageViews, 2);
    EXPECT_EQ(application->selected, std::vector<std::string>{"shop"});
    // With a delegate to ask, its refusal replaces the interposer's own "true" for the same tab.
    EXPECT_EQ(interposer->tabBarControllerShouldSelectViewController(*tabs, "garage"), false);

    // Removal hands the controller back to the application's delegate and takes the interposer out
    // of the registry.
    TelemetryPageViewDelegate::destroyDelegateOnTarget(tabs);
    EXPECT_EQ(tabs->delegate(), application.get());
    EXPECT_EQ(TelemetryPageViewDelegate::registeredCount(), 0u);

    // The old variant keeps the application's delegate and forwards to it for good.
    auto navigation = RefPtr<Controller>::make(PageViewSource::Kind::NavigationController);
    navigation->setDelegate(application.get());
    TelemetryPageViewDelegateOld::createDelegateOnTarget(navigation);
    ASSERT_NE(navigation->delegate(), application.get());
    // Showing a controller in a navigation stack counts as a page view too, the third in this
    // test.
    navigation->delegate()->navigationControllerDidShowViewController(*navigation, "race", true);
    EXPECT_EQ(pageViews, 3);
}

// The log names the delegate an interposer stands in front of, by its description, as it comes and goes.
TEST_F(TelemetryPageViewTest, TheLogNamesTheDelegateAsAnInterposerComesAndGoes) {
    TelemetryUtil::setLogLevel(TelemetryUtil::kVerboseLogLevel);
    auto application = RefPtr<AppDelegate>::make();
    auto tabs = RefPtr<Controller>::make(PageViewSource::Kind::TabBarController);
    // It is given no delegate, so the log has "(null)" in place of a description.
    auto bare = RefPtr<Controller>::make(PageViewSource::Kind::NavigationController);
    auto navigation = RefPtr<Controller>::make(PageViewSource::Kind::NavigationController);
    tabs->setDelegate(application.get());
    navigation->setDelegate(application.get());
    testing::internal::CaptureStderr();
    TelemetryPageViewDelegate::createDelegateOnTarget(tabs);
    TelemetryPageViewDelegate::destroyDelegateOnTarget(tabs);
    TelemetryPageViewDelegate::createDelegateOnTarget(bare);
    TelemetryPageViewDelegate::destroyDelegateOnTarget(bare);
    TelemetryPageViewDelegateOld::createDelegateOnTarget(navigation);
    const std::string log = testing::internal::GetCapturedStderr();
    // Put back ahead of the checks, since a failing ASSERT_NE leaves the test at once and would
    // skip it.
    TelemetryUtil::setLogLevel(TelemetryUtil::kDefaultLogLevel);

    std::size_t at = 0;
    for (const char* line : {"TelemetryPageViewDelegate: delegate[the application's delegate] created",
                             "TelemetryPageViewDelegate: delegate[the application's delegate] destroyed",
                             "TelemetryPageViewDelegate: delegate[(null)] created",
                             "TelemetryPageViewDelegate: delegate[(null)] destroyed",
                             "TelemetryPageViewDelegateOld: delegate[the application's delegate] created"}) {
        // Each search begins where the previous line was found, so a line that is present but too
        // early fails as well. Starting at the match and not behind it does no harm, because the
        // five lines all differ.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " not in order in:\n" << log;
    }
}

} // namespace
