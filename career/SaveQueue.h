#pragma once

#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GlobalDataManager;

namespace platform {
class DispatchQueue;
}

// The one serial queue that every save of a race goes through ("syncSave"): the end of a race hands its
// end-of-game save here and goes on drawing, and the pause menu's leave hands its mid-game save here too, so
// two saves never write at the same time and always reach the disk in the order they were asked for.
//
// A save that fails has logged its reason; what it was to write stays in memory (the career objects and the
// defaults hold it), and the queue runs it again before the next save it is given, until it succeeds. A save
// is a function answering whether it reached the disk, or what it did; it reaches the career data through the
// shared manager and the career lock, never through a race object, so nothing of a race that has gone is
// touched. A save that found nothing to store (no career is loaded) says so: it is neither logged as saved
// nor run again.
//
//     SaveQueue::sharedInstance()->submit("end of race", [] {
//         return SaveQueue::careerSave([](GlobalDataManager& data) { return data.endgameSave(); });
//     }, [](bool saved) { ... on the main queue ... });
class SaveQueue : public Ref {
public:
    enum class Outcome { Saved, Failed, NothingStored };
    using Save = std::function<Outcome()>;
    // A save that always has something to store: true when it reached the disk.
    using DiskSave = std::function<bool()>;
    using Done = std::function<void(bool saved)>;

    static SaveQueue* sharedInstance();

    SaveQueue();
    ~SaveQueue() override;

    // Queues the save after the ones before it; `done` runs on the main queue with whether this save (after
    // any earlier failed one, retried first) reached the disk.
    void submit(std::string what, Save save, Done done = {});
    void submit(std::string what, DiskSave save, Done done = {});
    // A save of the loaded career: `body` runs with the manager under the career lock (held for the whole
    // save: the main thread may let the manager go at any time); nothing is stored without a career.
    static Outcome careerSave(const std::function<bool(GlobalDataManager& data)>& body);
    // Waits until every save queued so far has run.
    void waitUntilIdle();
    // Runs every save queued so far and ends the queue's thread (a later save starts it again): a program's
    // end stops it so, before the career it saves goes with the statics.
    void stop();
    // The saves that failed and wait to be run again.
    std::size_t pendingRetries() const;
    // How many saves have run (retries included), how many of them reached the disk, and how many found
    // nothing to store.
    std::uint64_t savesRun() const;
    std::uint64_t savesSucceeded() const;
    std::uint64_t savesStoringNothing() const;

private:
    struct Failed {
        std::string what;
        Save save;
    };
    // On the queue: the failed saves again, then this one.
    Outcome run(const std::string& what, const Save& save);

    std::shared_ptr<platform::DispatchQueue> mQueue;
    mutable std::mutex mMutex;
    std::vector<Failed> mFailed;
    std::uint64_t mRun = 0;
    std::uint64_t mSucceeded = 0;
    std::uint64_t mStoredNothing = 0;
};
