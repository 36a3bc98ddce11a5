#pragma once

#include "platform/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
}

// The one serial queue that every save of a race goes through ("syncSave"): the end of a race hands its
// end-of-game save here and goes on drawing, and the pause menu's leave hands its mid-game save here too, so
// two saves never write at the same time and always reach the disk in the order they were asked for.
//
// A save that fails has logged its reason; what it was to write stays in memory (the career objects and the
// defaults hold it), and the queue runs it again before the next save it is given, until it succeeds. A save
// is a function answering whether it reached the disk; it reaches the career data through the shared manager
// and the career lock, never through a race object, so nothing of a race that has gone is touched.
//
//     SaveQueue::sharedInstance()->submit("end of race", [] {
//         return GlobalDataManager::sharedInstance()->endgameSave();
//     }, [](bool saved) { ... on the main queue ... });
class SaveQueue : public Ref {
public:
    using Save = std::function<bool()>;
    using Done = std::function<void(bool saved)>;

    static SaveQueue* sharedInstance();

    SaveQueue();
    ~SaveQueue() override;

    // Queues the save after the ones before it; `done` runs on the main queue with whether this save (after
    // any earlier failed one, retried first) reached the disk.
    void submit(std::string what, Save save, Done done = {});
    // Waits until every save queued so far has run.
    void waitUntilIdle();
    // The saves that failed and wait to be run again.
    std::size_t pendingRetries() const;
    // How many saves have run (retries included), and how many of them reached the disk.
    std::uint64_t savesRun() const;
    std::uint64_t savesSucceeded() const;

private:
    struct Failed {
        std::string what;
        Save save;
    };
    // On the queue: the failed saves again, then this one.
    bool run(const std::string& what, const Save& save);

    std::shared_ptr<platform::DispatchQueue> mQueue;
    mutable std::mutex mMutex;
    std::vector<Failed> mFailed;
    std::uint64_t mRun = 0;
    std::uint64_t mSucceeded = 0;
};
