/*
 * Runs queued functions on worker threads that are started on demand and then reused. add() stores
 * an operation and wakes the workers; each worker picks the best pending one, runs it unlocked and
 * reports the new count. One mutex guards the shared state, and one condition variable serves both
 * workers and waiters, which is why changes are announced with notify_all. Shutting down sets
 * _stopping, wakes the workers and joins them.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>
#include <exception>

namespace platform {

OperationQueue::OperationQueue(std::string name, int maxConcurrent)
    : _name(std::move(name)), _max(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue() {
    {
        std::unique_lock lock(_mutex);
        // A suspended queue would never empty, so the destructor resumes it before it waits for
        // the pending operations.
        _suspended = false;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _pending.empty() && _running == 0; });
        _stopping = true;
    }
    _changed.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
}

bool OperationQueue::canStart() const {
    // Reads shared state without locking, so the caller must hold _mutex; the workers' wait
    // predicate does.
    return !_suspended && !_pending.empty() && _running < _max;
}

void OperationQueue::add(Operation operation, int priority) {
    std::size_t count = 0;
    {
        std::lock_guard lock(_mutex);
        _pending.push_back({priority, _nextOrder++, std::move(operation)});
        startThreadsAsNeeded();
        // Counted under the lock but reported after it, since the count observer may call back
        // into the queue.
        count = _pending.size() + static_cast<std::size_t>(_running);
        _changed.notify_all();
    }
    notifyCount(count);
}

// Stops at whichever is lower, _max or the operations there are. With _max 3, one thread, one
// running and two pending operations, it starts two more threads and ends at three.
void OperationQueue::startThreadsAsNeeded() {
    // Threads are started as the concurrency allows and then kept for later operations; none while the
    // ones there are being stopped (stop starts what is needed after).
    while (!_stopping && static_cast<int>(_threads.size()) < _max &&
           static_cast<int>(_threads.size()) < _running + static_cast<int>(_pending.size()))
        _threads.emplace_back(&OperationQueue::work, this);
}

void OperationQueue::setOperationCountObserver(CountObserver observer) {
    std::lock_guard lock(_mutex);
    // A shared_ptr lets notifyCount keep calling the old observer safely alive while another
    // thread replaces it; an empty function clears it.
    _observer = observer ? std::make_shared<const CountObserver>(std::move(observer)) : nullptr;
}

void OperationQueue::notifyCount(std::size_t count) {
    std::shared_ptr<const CountObserver> observer;
    {
        std::lock_guard lock(_mutex);
        observer = _observer;
    }
    if (observer)
        (*observer)(count);
}

void OperationQueue::work() {
    ThreadHooks::enter(_name);
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || canStart(); });
        if (_stopping)
            return;
        // The highest priority first; within one, the earliest added.
        const auto next =
            std::min_element(_pending.begin(), _pending.end(), [](const Pending& a, const Pending& b) {
                // "Less" means "runs earlier" here: priority 4 with order 9 goes before priority 0
                // with order 2, and at equal priority order 2 goes before order 9.
                return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
            });
        // Moved out before the erase, which destroys the element and invalidates the iterator.
        Operation operation = std::move(next->operation);
        _pending.erase(next);
        ++_running;
        lock.unlock();
        ThreadHooks::enter();
        {
            AutoreleasePool pool;
            try {
                operation();
            } catch (const std::exception& e) {
                Log::error("operation on \"%s\" threw: %s", _name.c_str(), e.what());
            } catch (...) {
                Log::error("operation on \"%s\" threw a non-standard exception", _name.c_str());
            }
        }
        // The observer hears of the finished operation before a waiter sees it gone.
        lock.lock();
        // The finished operation is still in _running, hence the minus one: two pending and one
        // running give 2.
        const std::size_t count = _pending.size() + static_cast<std::size_t>(_running) - 1;
        lock.unlock();
        notifyCount(count);
        lock.lock();
        --_running;
        _changed.notify_all();
    }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::lock_guard lock(_mutex);
    // Lowering the limit ends no thread; the surplus ones stay asleep because canStart() compares
    // _running with _max. Zero and negative counts become 1.
    _max = std::max(1, count);
    startThreadsAsNeeded();
    _changed.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(_mutex);
    return _max;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size() + static_cast<std::size_t>(_running);
}

void OperationQueue::setSuspended(bool suspended) {
    std::lock_guard lock(_mutex);
    _suspended = suspended;
    if (!suspended)
        startThreadsAsNeeded();
    _changed.notify_all();
}

void OperationQueue::cancelAllOperations() {
    std::size_t count = 0;
    {
        std::lock_guard lock(_mutex);
        _pending.clear();
        count = static_cast<std::size_t>(_running);
        _changed.notify_all();
    }
    notifyCount(count);
}

// While the queue is suspended only the running operations are waited for. An operation must not
// call this on its own queue: it counts in _running itself, so the wait could not end.
void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return (_pending.empty() || _suspended) && _running == 0; });
}

void OperationQueue::stop() {
    std::vector<std::thread> ending;
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return (_pending.empty() || _suspended) && _running == 0; });
        _stopping = true;
        // The threads are taken out so that they can be joined without the lock, which each worker
        // needs to wake up and see _stopping.
        ending.swap(_threads);
    }
    _changed.notify_all();
    for (std::thread& thread : ending)
        thread.join();
    std::lock_guard lock(_mutex);
    _stopping = false;
    // What waits while suspended gets its threads when the queue resumes.
    if (!_suspended)
        startThreadsAsNeeded();
}

} // namespace platform
