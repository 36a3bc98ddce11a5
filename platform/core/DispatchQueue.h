#pragma once

#include "platform/core/DispatchClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Task queues in the manner of the original platform's dispatch queues:
//
// - serial queues: one worker thread each, tasks in FIFO order (`serial("GhostQueue")`);
// - the global concurrent queue: a few worker threads, tasks in any order;
// - the main queue: tasks for the main thread, run when the frame loop drains it once per frame (before
//   the frame handler), or when a test calls `drain()`.
//
// Every task runs inside an AutoreleasePool of its own. `sync` waits for its task; a sync onto the queue the
// caller is already running on (directly or through a chain of syncs) runs inline instead of deadlocking.
// A worker's sync onto the main queue waits for the next drain; from the main thread it runs inline. While
// the main thread waits in a sync onto another queue it keeps running main-queue tasks, so a worker that
// meanwhile syncs onto the main queue cannot deadlock it.
//
// `after` runs a task once the queue's clock has advanced by the delay. An exception escaping a task is
// logged (and handed back to the caller of `sync`); it never ends the worker thread.
//
// A queue's worker threads start with its first task, and `stop` ends them (the next task starts them
// again): a queue that lives as long as the process (a singleton's) is stopped so by its owner as the
// program ends, since its threads would otherwise run on while the statics they read are destroyed.
//
//     auto save = platform::DispatchQueue::serial("syncSave");
//     save->async([=] {
//         auto rewards = computeRewards(snapshot);
//         platform::DispatchQueue::main().sync([&] { showResult(rewards); });
//     });
class DispatchQueue {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;
    enum class Kind { Serial, Concurrent, Main };

    static std::shared_ptr<DispatchQueue>
    serial(std::string label, std::shared_ptr<DispatchClock> clock = DispatchClock::system());
    static std::shared_ptr<DispatchQueue>
    concurrent(std::string label, int threads,
               std::shared_ptr<DispatchClock> clock = DispatchClock::system());
    static DispatchQueue& main();
    static DispatchQueue& global();

    // Whether the calling thread is the process's main thread (the one `main` ran on).
    static bool isMainThread();
    // The queue whose task the calling thread is running; the main queue on the main thread otherwise.
    static DispatchQueue* current();

    void async(Task task);
    void sync(Task task);
    // Runs the task after `delay` on this queue's clock; the id cancels it while it has not started.
    TaskId after(DispatchClock::Duration delay, Task task);
    TaskId after(double seconds, Task task);
    bool cancel(TaskId id);

    // Main queue: runs the tasks queued so far and the delayed ones now due, from the main thread; tasks
    // they queue wait for the next drain. Returns how many ran. Does nothing on other queues.
    std::size_t drain();

    // The clock that `after` measures; tests give the main queue a ManualClock.
    void setClock(std::shared_ptr<DispatchClock> clock);

    const std::string& label() const;
    Kind kind() const;
    // Tasks queued and not started (delayed ones included).
    std::size_t pendingCount() const;
    // Runs what is queued and ends the worker threads; delayed tasks not yet due stay until a later task
    // starts the threads again. From the main thread the wait still runs what the tasks hand the main
    // queue. Never from the queue's own tasks. Does nothing on the main queue.
    void stop();

    // Runs what is queued, drops delayed tasks not yet due (logged), and stops the worker threads.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    struct State;
    struct Passkey {
        explicit Passkey() = default;
    };
    DispatchQueue(Passkey, Kind kind, std::string label, int threads, std::shared_ptr<DispatchClock> clock);

private:
    std::shared_ptr<State> _state;
};

} // namespace platform
