#pragma once

#include "platform/core/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace platform {

// Whether the application is in front, as the lifecycle notifications the shell posts from SDL's window
// events tell it: active until it resigns, inactive between losing focus and going to the background (or
// coming back), background while minimised. A process that never gets those events counts as active.
//
// Background tasks keep their ids for the kits' bookkeeping only: a Linux process is not suspended in the
// background, so no task ever runs out of time and an expiry handler never runs.
class ApplicationState {
public:
    enum class State { Active = 0, Inactive = 1, Background = 2 };
    using BackgroundTaskId = std::uint64_t;
    static constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

    // Follows the default notification centre from the start of the process.
    static ApplicationState& shared();
    explicit ApplicationState(NotificationCenter& center);
    ApplicationState(const ApplicationState&) = delete;
    ApplicationState& operator=(const ApplicationState&) = delete;

    State state() const;
    static bool isMultitaskingSupported() { return true; }
    static const char* describe(State state);

    BackgroundTaskId beginBackgroundTask(std::function<void()> expiry);
    // Ending an id that is not running (invalid, unknown, or ended already) does nothing.
    void endBackgroundTask(BackgroundTaskId id);
    std::size_t backgroundTaskCount() const;

private:
    void set(State state);

    mutable std::mutex _mutex;
    State _state = State::Active;
    BackgroundTaskId _nextTask = 1;
    std::set<BackgroundTaskId> _tasks;
    std::vector<NotificationCenter::Subscription> _subscriptions;
};

} // namespace platform
