/*
 * Provides the shared steady clock and the listener list through which a clock announces jumps in
 * its time.
 */
#include "platform/core/DispatchClock.h"

#include <vector>

namespace platform {

namespace {

// Never calls `notifyTimeChanged`, since steady time does not jump.
class SteadyDispatchClock : public DispatchClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

std::shared_ptr<DispatchClock> DispatchClock::system() {
    static const std::shared_ptr<DispatchClock> clock = std::make_shared<SteadyDispatchClock>();
    return clock;
}

std::uint64_t DispatchClock::addListener(Listener listener) {
    std::lock_guard lock(_mutex);
    // Ids start at 1 and count up, so a removed listener's id is not handed out again.
    const std::uint64_t id = _nextId++;
    _listeners.emplace(id, std::make_shared<const Listener>(std::move(listener)));
    return id;
}

void DispatchClock::removeListener(std::uint64_t id) {
    std::lock_guard lock(_mutex);
    _listeners.erase(id);
}

void DispatchClock::notifyTimeChanged() {
    // Copied so that listeners run without the lock and may add or remove listeners themselves.
    std::vector<std::shared_ptr<const Listener>> listeners;
    {
        std::lock_guard lock(_mutex);
        for (const auto& entry : _listeners)
            listeners.push_back(entry.second);
    }
    for (const auto& listener : listeners)
        (*listener)();
}

} // namespace platform
