#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// The time that delayed dispatch tasks (`DispatchQueue::after`) wait for. The system clock is the steady
// clock; tests inject a ManualClock, so delays are exact and no test waits for real time.
class DispatchClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~DispatchClock() = default;
    virtual TimePoint now() const = 0;

    static std::shared_ptr<DispatchClock> system();

    // Queues waiting for a deadline are told when the time jumps; a listener may run on any thread.
    using Listener = std::function<void()>;
    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);

protected:
    void notifyTimeChanged();

private:
    std::mutex _mutex;
    std::map<std::uint64_t, std::shared_ptr<const Listener>> _listeners;
    std::uint64_t _nextId = 1;
};

} // namespace platform
