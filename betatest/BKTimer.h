#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {
class DispatchQueue;
}

// The component's repeating timer (the flush timer and the session's persist timer), running its block on
// the queue given at creation, where the component's state lives. It fires one interval after it was
// started or restarted and then every interval after that, as measured by the queue's clock. The original
// timer had a leeway of one second (it could fire up to a second late); this one fires on time, which
// keeps that promise and never fires early.
class BKTimer : public Ref {
public:
    using Block = std::function<void()>;
    static constexpr double kLeewaySeconds = 1.0;

    // No timer for a missing queue or block, or an interval that is not above 0.
    static RefPtr<BKTimer> initWithInterval(double seconds, std::shared_ptr<platform::DispatchQueue> queue,
                                            Block block);

    // Stores the interval and restarts the count from now.
    void setInterval(double seconds);
    double interval() const;
    // While valid: the next firing one interval from now.
    void restart();
    // Runs the block, if any.
    void fire();
    // Not valid any more: the block is dropped and nothing is scheduled.
    void invalidate();
    bool isValid() const;
    Block block() const;
    void setBlock(Block block);

    ~BKTimer() override;

private:
    friend class RefPtr<BKTimer>;
    BKTimer(double seconds, std::shared_ptr<platform::DispatchQueue> queue, Block block);

    // Scheduled tasks hold the state weakly and never the timer, so a timer may be released on any thread
    // while its task is due.
    struct State {
        std::mutex mutex;
        bool valid = true;
        std::shared_ptr<platform::DispatchQueue> queue;
        Block block;
        double interval = 0;
        std::uint64_t scheduled = 0; // the pending task's id, 0 when none
    };
    static void schedule(const std::shared_ptr<State>& state); // with the state's mutex held

    std::shared_ptr<State> _state;
};
