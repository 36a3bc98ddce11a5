/*
 * Checks how a post finds its observers: by name and optional sender, in the order they were
 * added, while the list changes under it, and until a Subscription's owner goes. Callbacks run
 * inside post(), so the tests compare what was heard right after it, with no queue to drain.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenterTest, PostsReachObserversOfTheNameAndSenderInOrder) {
    NotificationCenter center;
    std::vector<std::string> heard;
    int sender = 0, other = 0;
    center.addObserver("ProductsLoaded", [&](const Notification& n) {
        heard.push_back("a:" + n.userInfo.at("id").toString());
    });
    center.addObserver("ProductsLoaded", [&](const Notification&) { heard.push_back("b"); });
    center.addObserver("", [&](const Notification& n) { heard.push_back("all:" + n.name); });
    center.addObserver(
        "ProductsLoaded", [&](const Notification&) { heard.push_back("from sender"); }, &sender);

    // The sender differs from the one the fourth observer asked for, so "from sender" is absent
    // below; the later post with &sender puts it last.
    center.post("ProductsLoaded", {{"id", 7}}, &other);
    center.post("Other");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:7", "b", "all:ProductsLoaded", "all:Other"}));
    heard.clear();
    center.post("ProductsLoaded", {{"id", 1}}, &sender);
    EXPECT_EQ(heard.back(), "from sender");
}

TEST(NotificationCenterTest, ObserversCanBeRemovedAndAddedDuringAPost) {
    NotificationCenter center;
    std::vector<std::string> heard;
    NotificationCenter::Token second = 0, self = 0;
    self = center.addObserver("n", [&](const Notification&) {
        heard.push_back("first removes itself and the second, adds a third");
        // The callback goes on using its captures after removing itself, so the center has to keep
        // it alive until it returns.
        center.removeObserver(self);
        center.removeObserver(second);
        center.addObserver("n", [&](const Notification&) { heard.push_back("third"); });
    });
    second = center.addObserver("n", [&](const Notification&) { heard.push_back("second"); });
    center.post("n");
    // An observer removed earlier in the same post is skipped, and one added during it waits for
    // the next.
    EXPECT_EQ(heard, std::vector<std::string>{"first removes itself and the second, adds a third"});
    center.post("n");
    EXPECT_EQ(heard.back(), "third");
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterTest, ASubscriptionEndsWithItsOwner) {
    NotificationCenter center;
    int calls = 0;
    {
        auto subscription =
            center.observe(NotificationCenter::kWillResignActive, [&](const Notification&) { ++calls; });
        // The move hands over the one registration, so the post inside the block is counted once.
        NotificationCenter::Subscription moved = std::move(subscription);
        center.post(NotificationCenter::kWillResignActive);
    }
    center.post(NotificationCenter::kWillResignActive);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 0u);
}

} // namespace
