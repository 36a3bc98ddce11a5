#include "platform/core/DispatchQueue.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/ManualClock.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::DispatchQueue;

// Runs main-queue work until the future is ready: what the frame loop does while a worker waits on it.
template <class T>
void drainUntil(std::future<T>& future) {
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        DispatchQueue::main().drain();
}

TEST(DispatchQueueTest, SerialQueueRunsTasksInOrderOnOneThread) {
    auto queue = DispatchQueue::serial("order");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 200; ++i)
        queue->async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    queue->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (auto id : threads)
        EXPECT_EQ(id, threads.front());
}

TEST(DispatchQueueTest, AfterWaitsForTheQueuesClock) {
    auto clock = std::make_shared<platform::ManualClock>();
    auto queue = DispatchQueue::serial("delayed", clock);
    std::atomic<int> ran{0};
    std::promise<void> second;
    queue->after(2.0, [&] { ran = 2, second.set_value(); });
    queue->after(1.0, [&] { ran = 1; });
    const auto cancelled = queue->after(1.5, [&] { ran = 99; });
    EXPECT_TRUE(queue->cancel(cancelled));

    queue->sync([] {});
    EXPECT_EQ(ran, 0) << "nothing is due before the clock moves";
    clock->advanceSeconds(1.0);
    queue->sync([] {}); // the due task is promoted before or right after this one
    queue->sync([] {});
    EXPECT_EQ(ran, 1);
    clock->advanceSeconds(1.0);
    second.get_future().wait();
    EXPECT_EQ(ran, 2) << "the cancelled task never ran";
}

TEST(DispatchQueueTest, MainQueueRunsWhenDrainedAndDelayedTasksWhenDue) {
    auto clock = std::make_shared<platform::ManualClock>();
    DispatchQueue& main = DispatchQueue::main();
    main.setClock(clock);
    std::vector<std::string> log;
    main.async([&] {
        log.push_back("a");
        main.async([&] { log.push_back("queued while draining"); });
    });
    main.after(0.5, [&] { log.push_back("delayed"); });
    EXPECT_TRUE(log.empty()) << "nothing runs before a drain";
    EXPECT_EQ(main.drain(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"a"}) << "tasks queued during a drain wait for the next";
    clock->advanceSeconds(0.5);
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "queued while draining", "delayed"}));
    main.setClock(platform::DispatchClock::system());
}

TEST(DispatchQueueTest, SyncOntoAQueueAlreadyHeldRunsInline) {
    auto a = DispatchQueue::serial("a");
    auto b = DispatchQueue::serial("b");
    std::vector<std::string> steps;
    // a's task syncs onto a (itself), then onto b, whose task syncs back onto a: all inline, no deadlock.
    a->sync([&] {
        a->sync([&] { steps.push_back("a in a"); });
        b->sync([&] {
            EXPECT_EQ(DispatchQueue::current(), b.get());
            a->sync([&] { steps.push_back("a in b in a"); });
        });
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"a in a", "a in b in a"}));

    bool inline_ = false;
    DispatchQueue::main().sync([&] { inline_ = DispatchQueue::isMainThread(); });
    EXPECT_TRUE(inline_) << "main-queue sync from the main thread runs at once";
}

TEST(DispatchQueueTest, WorkerSyncOntoMainWaitsForTheNextDrainOnTheMainThread) {
    auto worker = DispatchQueue::serial("worker");
    std::atomic<bool> ranOnMain{false};
    std::promise<void> finished;
    auto done = finished.get_future();
    worker->async([&] {
        DispatchQueue::main().sync([&] { ranOnMain = DispatchQueue::isMainThread(); });
        finished.set_value();
    });
    drainUntil(done);
    EXPECT_TRUE(ranOnMain);

    // The main thread waiting on the worker keeps draining, so the worker's hop back cannot deadlock.
    bool hopped = false;
    worker->sync([&] { DispatchQueue::main().sync([&] { hopped = DispatchQueue::isMainThread(); }); });
    EXPECT_TRUE(hopped);
}

// A caller off the main thread waits on a condition in its own frame, which is gone once sync returns: the
// queue's thread must be done with it by then. ThreadSanitizer (./test --tsan) sees a late wake-up at once;
// the many short waits give a plain build its best chance to trip over one.
TEST(DispatchQueueTest, SyncFromOtherThreadsTouchesNothingOfTheCallerAfterItReturns) {
    auto queue = DispatchQueue::serial("target");
    std::atomic<int> ran{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                DispatchQueue& target = (i + t) % 4 == 0 ? DispatchQueue::main() : *queue;
                target.sync([&] { ran.fetch_add(1); });
            }
        });
    while (ran.load() < 4 * 200)
        DispatchQueue::main().drain();
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(ran.load(), 4 * 200);
}

TEST(DispatchQueueTest, FrameLoopDrainsTheMainQueueBeforeEachFrame) {
    platform::FrameLoop loop({.interval = 1.0 / 60, .maxFrames = 3});
    std::vector<std::string> log;
    loop.setFrameHandler([&](double) {
        const long frame = loop.frameCount();
        log.push_back("frame " + std::to_string(frame));
        DispatchQueue::main().async([&log, frame] { log.push_back("task from " + std::to_string(frame)); });
    });
    loop.run();
    EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "task from 0", "frame 1", "task from 1", "frame 2"}));
    DispatchQueue::main().drain();
}

class Probe : public Ref {
public:
    explicit Probe(std::atomic<int>* destroyed) : _destroyed(destroyed) {}
    ~Probe() override { ++*_destroyed; }

private:
    std::atomic<int>* _destroyed;
};

TEST(DispatchQueueTest, EveryTaskHasItsOwnAutoreleasePool) {
    std::atomic<int> destroyed{0};
    auto queue = DispatchQueue::serial("pool");
    queue->sync([&] { (void)newAutoreleased<Probe>(&destroyed); });
    EXPECT_EQ(destroyed, 1);
    queue->async([&] { (void)newAutoreleased<Probe>(&destroyed); });
    queue->sync([&] { EXPECT_EQ(destroyed, 2) << "the earlier task's objects died with it"; });
    DispatchQueue::main().async([&] { (void)newAutoreleased<Probe>(&destroyed); });
    DispatchQueue::main().drain();
    EXPECT_EQ(destroyed, 3);
}

TEST(DispatchQueueTest, ExceptionsReachTheSyncCallerAndNeverStopTheQueue) {
    auto queue = DispatchQueue::serial("throwing");
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    queue->async([] { throw std::runtime_error("lost in async"); });
    bool alive = false;
    queue->sync([&] { alive = true; });
    EXPECT_TRUE(alive);
}

TEST(DispatchQueueTest, GlobalQueueRunsTasksConcurrently) {
    // Two tasks that each wait for the other can only both finish when they run at the same time.
    std::promise<void> first, second;
    auto a = first.get_future().share(), b = second.get_future().share();
    std::promise<void> done1, done2;
    DispatchQueue::global().async([&] { first.set_value(), b.wait(), done1.set_value(); });
    DispatchQueue::global().async([&] { second.set_value(), a.wait(), done2.set_value(); });
    done1.get_future().wait();
    done2.get_future().wait();
}

TEST(DispatchQueueTest, OperationQueueNeverExceedsItsConcurrency) {
    platform::OperationQueue queue("ops", 2);
    std::atomic<int> running{0}, most{0}, finished{0};
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    for (int i = 0; i < 6; ++i)
        queue.add([&] {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            gate.wait();
            --running;
            ++finished;
        });
    EXPECT_EQ(queue.operationCount(), 6u);
    open.set_value();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(finished, 6);
    EXPECT_LE(most, 2);
    EXPECT_EQ(queue.operationCount(), 0u);

    queue.setSuspended(true);
    queue.add([&] { ++finished; });
    queue.cancelAllOperations();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(finished, 6) << "a cancelled operation never runs";
}

// How many threads of ours run under `role`.
long threadsRunning(const std::string& role) {
    const std::vector<std::string> running = platform::ThreadHooks::running();
    return std::count(running.begin(), running.end(), role);
}

// A queue's threads start with its first task and end with a stop, once what was queued has run (a task
// that waits on the main queue too, which the stopping main thread serves meanwhile); the next task starts
// them again. A queue that lives as long as the process is stopped so as its program ends.
TEST(DispatchQueueTest, AStopRunsWhatIsQueuedAndEndsTheThreadsUntilTheNextTask) {
    for (const auto& queue :
         {DispatchQueue::serial("queue stopped"), DispatchQueue::concurrent("queue stopped", 3)}) {
        SCOPED_TRACE(queue->kind() == DispatchQueue::Kind::Serial ? "serial" : "concurrent");
        EXPECT_EQ(threadsRunning("queue stopped"), 0) << "no thread before the first task";
        queue->stop();
        std::atomic<int> ran{0};
        for (int i = 0; i < 3; ++i)
            queue->async([&] {
                DispatchQueue::main().sync([] {});
                ++ran;
            });
        queue->stop();
        EXPECT_EQ(ran.load(), 3);
        EXPECT_EQ(threadsRunning("queue stopped"), 0);
        std::promise<void> ranAgain;
        queue->async([&] { ranAgain.set_value(); });
        ranAgain.get_future().wait();
        EXPECT_GE(threadsRunning("queue stopped"), 1);
        queue->stop();
    }
}

// The same for an operation queue: the operations running finish, those kept while it is suspended stay
// for a later start, and no thread is left.
TEST(DispatchQueueTest, AnOperationQueueStopLeavesNoThreadAndKeepsWhatWaitsSuspended) {
    platform::OperationQueue queue("operations stopped", 2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
        queue.add([&] { ++ran; });
    queue.stop();
    EXPECT_EQ(ran.load(), 4);
    EXPECT_EQ(threadsRunning("operations stopped"), 0);
    queue.setSuspended(true);
    queue.add([&] { ++ran; });
    queue.stop();
    EXPECT_EQ(queue.operationCount(), 1u);
    EXPECT_EQ(threadsRunning("operations stopped"), 0);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 5);
}

} // namespace

TEST(DispatchQueueTest, OperationQueueTakesTheHighestPriorityFirstAndFifoWithinOne) {
    platform::OperationQueue queue("priorities");
    std::vector<std::string> order;
    std::vector<std::size_t> counts;
    std::mutex countsMutex;
    queue.setOperationCountObserver([&](std::size_t count) {
        std::lock_guard lock(countsMutex);
        counts.push_back(count);
    });
    queue.setSuspended(true);
    using P = platform::OperationQueue::Priority;
    for (const auto& [name, priority] :
         {std::pair{"normal 1", P::Normal}, std::pair{"low", P::Low}, std::pair{"high", P::High},
          std::pair{"normal 2", P::Normal}, std::pair{"very high", P::VeryHigh}})
        queue.add([&order, label = std::string(name)] { order.push_back(label); }, priority);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"very high", "high", "normal 1", "normal 2", "low"}));
    std::lock_guard lock(countsMutex);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0})) << "every change is heard";
}
