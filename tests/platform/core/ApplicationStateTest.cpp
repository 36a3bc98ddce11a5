/*
 * Checks how an application object derives its state from lifecycle notifications, and how it
 * counts background tasks. The object is built on a notification centre and changes state when the
 * test posts to that centre, with no direct call between them. Background tasks are tracked by
 * identifier, and their expiry handlers are never run.
 */
#include "platform/core/ApplicationState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ApplicationState;
using platform::NotificationCenter;
using State = ApplicationState::State;

TEST(ApplicationStateTest, FollowsTheLifecyclePosts) {
    NotificationCenter center;
    ApplicationState application(center);
    EXPECT_EQ(application.state(), State::Active) << "a process that hears nothing is in front";
    // The steps run in order on one object. The memory warning sits right after the move to the
    // background to show that it leaves the state as it was.
    const std::pair<const char*, State> steps[] = {
        {NotificationCenter::kWillResignActive, State::Inactive},
        {NotificationCenter::kDidEnterBackground, State::Background},
        {NotificationCenter::kDidReceiveMemoryWarning, State::Background},
        {NotificationCenter::kWillEnterForeground, State::Inactive},
        {NotificationCenter::kDidBecomeActive, State::Active},
    };
    for (const auto& [name, expected] : steps) {
        center.post(name);
        EXPECT_EQ(application.state(), expected) << name;
    }
    EXPECT_EQ(static_cast<int>(State::Background), 2);
    EXPECT_TRUE(ApplicationState::isMultitaskingSupported());
}

TEST(ApplicationStateTest, BackgroundTasksAreBookkeepingOnly) {
    NotificationCenter center;
    ApplicationState application(center);
    auto held = std::make_shared<int>(0);
    const auto first = application.beginBackgroundTask([held] { ++*held; });
    const auto second = application.beginBackgroundTask(nullptr);
    EXPECT_NE(first, ApplicationState::kInvalidBackgroundTask);
    EXPECT_NE(first, second);
    // The lambda held a second reference to the counter, so a count of 1 proves that the handler
    // was destroyed and not stored.
    EXPECT_EQ(held.use_count(), 1) << "the expiry handler, which never runs, keeps nothing alive";
    EXPECT_EQ(application.backgroundTaskCount(), 2u);
    application.endBackgroundTask(first);
    // Ending the same task twice, or the invalid one, must not use up another task's entry: the
    // count goes from 2 to 1 and stays there.
    application.endBackgroundTask(first);
    application.endBackgroundTask(ApplicationState::kInvalidBackgroundTask);
    EXPECT_EQ(application.backgroundTaskCount(), 1u);
    center.post(NotificationCenter::kDidEnterBackground);
    EXPECT_EQ(*held, 0);
}

} // namespace
