#include "platform/core/DispatchQueue.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

struct DispatchQueue::State {
    struct Timed {
        TaskId id;
        Task task;
    };

    Kind kind;
    std::string label;
    int threads = 0;
    DispatchQueue* owner = nullptr;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> ready;
    std::multimap<DispatchClock::TimePoint, Timed> timed;
    std::shared_ptr<DispatchClock> clock;
    std::uint64_t clockListener = 0;
    TaskId nextId = 1;
    bool stopping = false;
    std::vector<std::thread> workers;
    // Set by a stop for the workers it ends: each calls it as it leaves.
    std::function<void()> workerEnded;

    // Moves delayed tasks that are due into the ready queue, earliest first. Caller holds the mutex.
    void promoteDue() {
        const auto now = clock->now();
        while (!timed.empty() && timed.begin()->first <= now) {
            ready.push_back(std::move(timed.begin()->second.task));
            timed.erase(timed.begin());
        }
    }
};

namespace {

// The queues the calling thread holds: the one whose task it runs, plus those whose callers wait on it in
// a chain of syncs. A sync onto any of them would wait for itself, so it runs inline instead.
thread_local std::vector<const DispatchQueue::State*> heldQueues;
thread_local DispatchQueue* currentQueue = nullptr;

class HeldScope {
public:
    HeldScope(std::vector<const DispatchQueue::State*> held, DispatchQueue* queue)
        : _savedHeld(std::exchange(heldQueues, std::move(held))),
          _savedCurrent(std::exchange(currentQueue, queue)) {}
    ~HeldScope() {
        heldQueues = std::move(_savedHeld);
        currentQueue = _savedCurrent;
    }

private:
    std::vector<const DispatchQueue::State*> _savedHeld;
    DispatchQueue* _savedCurrent;
};

void runTask(const DispatchQueue::Task& task, const std::string& label) {
    AutoreleasePool pool;
    try {
        task();
    } catch (const std::exception& e) {
        Log::error("task on queue \"%s\" threw: %s", label.c_str(), e.what());
    } catch (...) {
        Log::error("task on queue \"%s\" threw a non-standard exception", label.c_str());
    }
}

void workerLoop(std::shared_ptr<DispatchQueue::State> state) {
    ThreadHooks::enter(state->label);
    HeldScope scope({state.get()}, state->owner);
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->promoteDue();
        if (!state->ready.empty()) {
            DispatchQueue::Task task = std::move(state->ready.front());
            state->ready.pop_front();
            lock.unlock();
            heldQueues = {state.get()};
            ThreadHooks::enter();
            runTask(task, state->label);
            lock.lock();
            continue;
        }
        if (state->stopping) {
            const std::function<void()> ended = state->workerEnded;
            lock.unlock();
            if (ended)
                ended();
            return;
        }
        if (!state->timed.empty())
            state->wake.wait_for(lock, state->timed.begin()->first - state->clock->now());
        else
            state->wake.wait(lock);
    }
}

// Starts the worker threads of a queue that has none, for a task just queued: not on the main queue, and
// not while a stop is ending them (the stop starts them again for what came meanwhile). Caller holds the
// mutex.
void startWorkers(const std::shared_ptr<DispatchQueue::State>& state) {
    if (state->kind == DispatchQueue::Kind::Main || state->stopping || !state->workers.empty())
        return;
    for (int i = 0; i < state->threads; ++i)
        state->workers.emplace_back(workerLoop, state);
}

bool isHeld(const DispatchQueue::State* state) {
    return std::find(heldQueues.begin(), heldQueues.end(), state) != heldQueues.end();
}

} // namespace

DispatchQueue::DispatchQueue(Passkey, Kind kind, std::string label, int threads,
                             std::shared_ptr<DispatchClock> clock)
    : _state(std::make_shared<State>()) {
    _state->kind = kind;
    _state->label = std::move(label);
    _state->owner = this;
    _state->threads = kind == Kind::Main ? 0 : std::max(1, threads);
    setClock(std::move(clock));
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
        if (!_state->timed.empty())
            Log::debug("queue \"%s\" ends with %zu delayed tasks not yet due; they are dropped",
                       _state->label.c_str(), _state->timed.size());
        _state->timed.clear();
    }
    _state->wake.notify_all();
    _state->clock->removeListener(_state->clockListener);
    for (std::thread& worker : _state->workers) {
        // The last owner may let go from one of the queue's own tasks; that thread cannot wait for itself.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label,
                                                     std::shared_ptr<DispatchClock> clock) {
    return std::make_shared<DispatchQueue>(Passkey(), Kind::Serial, std::move(label), 1, std::move(clock));
}

std::shared_ptr<DispatchQueue> DispatchQueue::concurrent(std::string label, int threads,
                                                         std::shared_ptr<DispatchClock> clock) {
    return std::make_shared<DispatchQueue>(Passkey(), Kind::Concurrent, std::move(label), threads,
                                           std::move(clock));
}

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue queue(Passkey(), Kind::Main, "main", 0, DispatchClock::system());
    return queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue(Passkey(), Kind::Concurrent, "global",
                               static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)),
                               DispatchClock::system());
    return queue;
}

bool DispatchQueue::isMainThread() {
    // On Linux the main thread's thread id is the process id.
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

DispatchQueue* DispatchQueue::current() {
    if (currentQueue)
        return currentQueue;
    return isMainThread() ? &main() : nullptr;
}

void DispatchQueue::setClock(std::shared_ptr<DispatchClock> clock) {
    std::weak_ptr<State> weak = _state;
    const std::uint64_t listener = clock->addListener([weak] {
        if (auto state = weak.lock()) {
            // Taking the lock orders this wake-up after a worker's check of the deadline.
            { std::lock_guard lock(state->mutex); }
            state->wake.notify_all();
        }
    });
    std::shared_ptr<DispatchClock> old;
    std::uint64_t oldListener = 0;
    {
        std::lock_guard lock(_state->mutex);
        old = std::exchange(_state->clock, std::move(clock));
        oldListener = std::exchange(_state->clockListener, listener);
    }
    if (old)
        old->removeListener(oldListener);
    _state->wake.notify_all();
}

const std::string& DispatchQueue::label() const {
    return _state->label;
}

DispatchQueue::Kind DispatchQueue::kind() const {
    return _state->kind;
}

std::size_t DispatchQueue::pendingCount() const {
    std::lock_guard lock(_state->mutex);
    return _state->ready.size() + _state->timed.size();
}

void DispatchQueue::async(Task task) {
    {
        std::lock_guard lock(_state->mutex);
        _state->ready.push_back(std::move(task));
        startWorkers(_state);
    }
    _state->wake.notify_one();
}

DispatchQueue::TaskId DispatchQueue::after(DispatchClock::Duration delay, Task task) {
    TaskId id = 0;
    {
        std::lock_guard lock(_state->mutex);
        id = _state->nextId++;
        _state->timed.emplace(_state->clock->now() + std::max(delay, DispatchClock::Duration::zero()),
                              State::Timed{id, std::move(task)});
        startWorkers(_state);
    }
    _state->wake.notify_all();
    return id;
}

DispatchQueue::TaskId DispatchQueue::after(double seconds, Task task) {
    return after(std::chrono::duration_cast<DispatchClock::Duration>(std::chrono::duration<double>(seconds)),
                 std::move(task));
}

void DispatchQueue::stop() {
    // The workers run what is queued before they leave, and those tasks may wait on the main queue: from
    // the main thread the wait for them runs main-queue tasks as they come, as a sync's does (a join alone
    // would never serve them).
    const bool onMainThread = isMainThread();
    State* mainState = main()._state.get();
    std::mutex ownMutex;
    std::condition_variable ownWake;
    std::mutex& waitMutex = onMainThread ? mainState->mutex : ownMutex;
    std::condition_variable& waitWake = onMainThread ? mainState->wake : ownWake;
    std::size_t left = 0;
    std::vector<std::thread> ending;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->kind == Kind::Main || _state->workers.empty())
            return;
        _state->stopping = true;
        ending.swap(_state->workers);
        left = ending.size();
        _state->workerEnded = [&] {
            std::lock_guard ended(waitMutex);
            --left;
            waitWake.notify_all();
        };
    }
    _state->wake.notify_all();
    {
        std::unique_lock lock(waitMutex);
        for (;;) {
            if (onMainThread)
                waitWake.wait(lock, [&] { return left == 0 || !mainState->ready.empty(); });
            else
                waitWake.wait(lock, [&] { return left == 0; });
            if (left == 0)
                break;
            lock.unlock();
            main().drain();
            lock.lock();
        }
    }
    for (std::thread& worker : ending)
        worker.join();
    std::lock_guard lock(_state->mutex);
    _state->workerEnded = nullptr;
    _state->stopping = false;
    if (!_state->ready.empty())
        startWorkers(_state);
}

bool DispatchQueue::cancel(TaskId id) {
    std::lock_guard lock(_state->mutex);
    for (auto it = _state->timed.begin(); it != _state->timed.end(); ++it) {
        if (it->second.id == id) {
            _state->timed.erase(it);
            return true;
        }
    }
    return false;
}

std::size_t DispatchQueue::drain() {
    if (_state->kind != Kind::Main)
        return 0;
    if (!isMainThread()) {
        Log::error("the main queue can only be drained from the main thread");
        return 0;
    }
    std::size_t count = 0;
    {
        std::lock_guard lock(_state->mutex);
        _state->promoteDue();
        count = _state->ready.size();
    }
    std::size_t ran = 0;
    for (; ran < count; ++ran) {
        Task task;
        {
            std::lock_guard lock(_state->mutex);
            if (_state->ready.empty())
                break;
            task = std::move(_state->ready.front());
            _state->ready.pop_front();
        }
        runTask(task, _state->label);
    }
    return ran;
}

void DispatchQueue::sync(Task task) {
    State* state = _state.get();
    const bool onMainThread = isMainThread();
    // Inline: the queue is ours already (or the main queue from the main thread), or a concurrent queue,
    // which can run the task on the caller's thread as well as on its own.
    if (isHeld(state) || (state->kind == Kind::Main && onMainThread) || state->kind == Kind::Concurrent) {
        std::vector<const State*> held = heldQueues;
        held.push_back(state);
        HeldScope scope(std::move(held), this);
        AutoreleasePool pool;
        task();
        return;
    }

    // The waiter sleeps on its own condition, or on the main queue's when it is the main thread, so that
    // main-queue tasks posted meanwhile wake it and run.
    State* mainState = main()._state.get();
    std::mutex ownMutex;
    std::condition_variable ownWake;
    std::mutex& waitMutex = onMainThread ? mainState->mutex : ownMutex;
    std::condition_variable& waitWake = onMainThread ? mainState->wake : ownWake;
    bool done = false;
    std::exception_ptr failure;

    std::vector<const State*> held = heldQueues;
    if (state->kind != Kind::Main) {
        // The main queue is never handed down: its tasks must run on the main thread.
        std::erase(held, mainState);
        held.push_back(state);
    } else {
        held.clear();
    }
    DispatchQueue* self = this;
    async([&, held = std::move(held), self]() mutable {
        {
            HeldScope scope(std::move(held), self);
            try {
                // The task's objects must die before the caller is woken, not after: a pool of its own.
                AutoreleasePool pool;
                task();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Woken under the lock: once the caller sees `done` it returns, and a worker's waiting condition
        // (on its stack) goes with it, so nothing of the caller may be touched after the lock is let go.
        std::lock_guard lock(waitMutex);
        done = true;
        waitWake.notify_all();
    });

    std::unique_lock lock(waitMutex);
    for (;;) {
        if (onMainThread)
            waitWake.wait(lock, [&] { return done || !mainState->ready.empty(); });
        else
            waitWake.wait(lock, [&] { return done; });
        if (done)
            break;
        lock.unlock();
        main().drain();
        lock.lock();
    }
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
