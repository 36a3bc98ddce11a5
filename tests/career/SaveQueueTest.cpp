// The save queue: saves run one after another in the order given, off the caller's thread; a failed save is
// logged, kept and run again before the next one until it reaches the disk.
#include "career/SaveQueue.h"

#include "career/GlobalDataManager.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RefPtr.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(SaveQueueTest, SavesRunInOrderOffTheCallersThread) {
    RefPtr<SaveQueue> queue = RefPtr<SaveQueue>::make();
    std::mutex lock;
    std::vector<std::string> order;
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    for (const char* what : {"first", "second", "third"})
        queue->submit(what, [&, what] {
            std::lock_guard guard(lock);
            order.emplace_back(what);
            onCaller = onCaller || std::this_thread::get_id() == caller;
            return true;
        });
    queue->waitUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(onCaller);
    EXPECT_EQ(queue->savesRun(), 3u);
    EXPECT_EQ(queue->savesSucceeded(), 3u);
    EXPECT_EQ(queue->pendingRetries(), 0u);
}

TEST(SaveQueueTest, AFailedSaveIsRetriedAtTheNextSavePoint) {
    RefPtr<SaveQueue> queue = RefPtr<SaveQueue>::make();
    std::atomic<bool> diskFull{true};
    std::atomic<int> endAttempts{0};
    std::vector<int> writes;
    std::mutex lock;
    const auto endOfRace = [&] {
        ++endAttempts;
        std::lock_guard guard(lock);
        if (diskFull)
            return false;
        writes.push_back(1);
        return true;
    };
    std::vector<bool> answers;
    queue->submit("end of race", endOfRace, [&](bool saved) { answers.push_back(saved); });
    queue->waitUntilIdle();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(queue->pendingRetries(), 1u);

    // Still failing: retried once before the next save, and kept once, however often it fails.
    queue->submit("mid game", [&] { return !diskFull; });
    queue->waitUntilIdle();
    EXPECT_EQ(endAttempts.load(), 2);
    EXPECT_EQ(queue->pendingRetries(), 2u);

    diskFull = false;
    queue->submit("mid game", [&] {
        std::lock_guard guard(lock);
        writes.push_back(2);
        return true;
    });
    queue->waitUntilIdle();
    EXPECT_EQ(endAttempts.load(), 3);
    EXPECT_EQ(queue->pendingRetries(), 0u);
    // The earlier save point reaches the disk before the later one.
    EXPECT_EQ(writes, (std::vector<int>{1, 2}));
}

// A save of the career while none is loaded has nothing to store and says so: the body is not run, the
// answer is "not saved", and nothing waits to be run again.
TEST(SaveQueueTest, ACareerSaveWithoutACareerStoresNothing) {
    GlobalDataManager::destroy();
    RefPtr<SaveQueue> queue = RefPtr<SaveQueue>::make();
    std::atomic<bool> bodyRan{false};
    std::vector<bool> answers;
    queue->submit(
        "mid-game save",
        [&] {
            return SaveQueue::careerSave([&](GlobalDataManager&) {
                bodyRan = true;
                return true;
            });
        },
        [&](bool saved) { answers.push_back(saved); });
    queue->waitUntilIdle();
    platform::DispatchQueue::main().drain();
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(queue->savesRun(), 1u);
    EXPECT_EQ(queue->savesSucceeded(), 0u);
    EXPECT_EQ(queue->savesStoringNothing(), 1u);
    EXPECT_EQ(queue->pendingRetries(), 0u);
}

// A program's end stops the queue after the saves it holds, so that its thread is not left to write the
// career while the statics go; a save after that starts the thread again.
TEST(SaveQueueTest, AStopRunsTheSavesHeldAndLeavesNoThread) {
    const auto threads = [] {
        const std::vector<std::string> running = platform::ThreadHooks::running();
        return std::count(running.begin(), running.end(), "syncSave");
    };
    const long before = threads();
    RefPtr<SaveQueue> queue = RefPtr<SaveQueue>::make();
    std::atomic<int> saved{0};
    for (int i = 0; i < 3; ++i)
        queue->submit("held", [&] { return ++saved > 0; });
    queue->stop();
    EXPECT_EQ(saved.load(), 3);
    EXPECT_EQ(threads(), before);
    queue->submit("after the stop", [&] { return ++saved > 0; });
    queue->waitUntilIdle();
    EXPECT_EQ(saved.load(), 4);
    queue->stop();
    EXPECT_EQ(threads(), before);
}
