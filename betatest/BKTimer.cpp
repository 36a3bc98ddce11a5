/*
 * Repeats a block on a dispatch queue by chaining single delayed tasks: each task queues its
 * successor and then runs the block. The timer and its tasks share one State guarded by its mutex,
 * and the id kept there lets a restart or an invalidation cancel the task that is due.
 */
#include "betatest/BKTimer.h"

#include "platform/core/DispatchQueue.h"

RefPtr<BKTimer> BKTimer::initWithInterval(double seconds, std::shared_ptr<platform::DispatchQueue> queue,
                                          Block block) {
    // Written as a negated comparison so that NaN is refused along with 0 and negative intervals.
    if (!queue || !block || !(seconds > 0))
        return nullptr;
    auto timer = RefPtr<BKTimer>::make(seconds, std::move(queue), std::move(block));
    timer->restart();
    return timer;
}

BKTimer::BKTimer(double seconds, std::shared_ptr<platform::DispatchQueue> queue, Block block)
    : _state(std::make_shared<State>()) {
    _state->queue = std::move(queue);
    _state->block = std::move(block);
    _state->interval = seconds;
}

BKTimer::~BKTimer() {
    invalidate();
}

void BKTimer::setInterval(double seconds) {
    {
        std::lock_guard lock(_state->mutex);
        _state->interval = seconds;
    }
    restart();
}

double BKTimer::interval() const {
    std::lock_guard lock(_state->mutex);
    return _state->interval;
}

void BKTimer::restart() {
    std::lock_guard lock(_state->mutex);
    if (!_state->valid)
        return;
    if (_state->scheduled != 0)
        _state->queue->cancel(_state->scheduled);
    _state->scheduled = 0;
    // An interval of 0 or less given to setInterval leaves the timer valid but idle, until a
    // positive one is set.
    if (_state->interval > 0)
        schedule(_state);
}

void BKTimer::schedule(const std::shared_ptr<State>& state) {
    std::weak_ptr<State> weak = state;
    state->scheduled = state->queue->after(state->interval, [weak] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        Block block;
        {
            std::lock_guard lock(state->mutex);
            if (!state->valid)
                return;
            // The successor is queued before the block runs, so a block that calls restart or
            // invalidate cancels it, and the block's own running time does not delay it.
            schedule(state);
            block = state->block;
        }
        // Run with the mutex released: it is not recursive, and the block may call the timer's own
        // methods.
        if (block)
            block();
    });
}

void BKTimer::fire() {
    const Block block = this->block();
    if (block)
        block();
}

void BKTimer::invalidate() {
    std::lock_guard lock(_state->mutex);
    _state->valid = false;
    _state->block = nullptr;
    if (_state->scheduled != 0)
        _state->queue->cancel(_state->scheduled);
    _state->scheduled = 0;
}

bool BKTimer::isValid() const {
    std::lock_guard lock(_state->mutex);
    return _state->valid;
}

BKTimer::Block BKTimer::block() const {
    std::lock_guard lock(_state->mutex);
    return _state->block;
}

void BKTimer::setBlock(Block block) {
    std::lock_guard lock(_state->mutex);
    _state->block = std::move(block);
}
