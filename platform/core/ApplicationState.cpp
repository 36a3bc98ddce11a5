/*
 * Tracks the application's state from four lifecycle notifications and hands out ids for
 * background tasks. The constructor subscribes a handler for each notification; the handler calls
 * set, and state reads back the latest value. One mutex guards both the state and the set of
 * running tasks, so these calls may come from different threads.
 */
#include "platform/core/ApplicationState.h"

#include "platform/core/Log.h"

namespace platform {

ApplicationState& ApplicationState::shared() {
    static ApplicationState state(NotificationCenter::defaultCenter());
    return state;
}

namespace {
// Made as the program starts, so that it has heard every lifecycle post when a kit first asks.
[[maybe_unused]] const ApplicationState& startedWithTheProcess = ApplicationState::shared();
} // namespace

ApplicationState::ApplicationState(NotificationCenter& center) {
    const std::pair<const char*, State> transitions[] = {
        {NotificationCenter::kWillResignActive, State::Inactive},
        {NotificationCenter::kDidEnterBackground, State::Background},
        {NotificationCenter::kWillEnterForeground, State::Inactive},
        {NotificationCenter::kDidBecomeActive, State::Active},
    };
    // The handler copies its state, because the transitions array is gone once the constructor
    // returns.
    for (const auto& [name, state] : transitions)
        _subscriptions.push_back(
            center.observe(name, [this, state = state](const Notification&) { set(state); }));
}

ApplicationState::State ApplicationState::state() const {
    std::lock_guard lock(_mutex);
    return _state;
}

void ApplicationState::set(State state) {
    std::lock_guard lock(_mutex);
    _state = state;
}

const char* ApplicationState::describe(State state) {
    switch (state) {
    case State::Active:
        return "active";
    case State::Inactive:
        return "inactive";
    case State::Background:
        return "background";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

ApplicationState::BackgroundTaskId ApplicationState::beginBackgroundTask(std::function<void()> expiry) {
    // The handler is dropped at once: nothing it holds is kept alive for an expiry that never comes.
    expiry = nullptr;
    std::lock_guard lock(_mutex);
    // Ids count up from 1, which leaves 0 to kInvalidBackgroundTask, and an ended id is not handed
    // out again.
    const BackgroundTaskId id = _nextTask++;
    _tasks.insert(id);
    return id;
}

void ApplicationState::endBackgroundTask(BackgroundTaskId id) {
    std::lock_guard lock(_mutex);
    // After begin returns 1, the first end of 1 erases it and a second one is logged; ending 0
    // stays silent.
    if (_tasks.erase(id) == 0 && id != kInvalidBackgroundTask)
        Log::debug("ApplicationState: background task %llu ended twice or never began",
                   static_cast<unsigned long long>(id));
}

std::size_t ApplicationState::backgroundTaskCount() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

} // namespace platform
