/*
 * Runs saves one after another on a serial queue, away from the caller, and keeps those that fail
 * for another try. Each submitted save first reruns the earlier failures, then its own body, and
 * its result goes back to the main queue. A failure is retried only when a later save is
 * submitted; no timer drives it. The mutex guards the failed list and the counters, which other
 * threads may read while a save runs.
 */
#include "career/SaveQueue.h"

#include "career/GlobalDataManager.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

#include <algorithm>
#include <exception>

using platform::DispatchQueue;
using platform::Log;

SaveQueue* SaveQueue::sharedInstance() {
    static const RefPtr<SaveQueue> shared = RefPtr<SaveQueue>::make();
    return shared.get();
}

SaveQueue::SaveQueue() : mQueue(DispatchQueue::serial("syncSave")) {}

SaveQueue::~SaveQueue() = default;

void SaveQueue::submit(std::string what, Save save, Done done) {
    if (!save)
        return;
    // The block holds its own reference, so the queue object outlives the work waiting on it.
    RefPtr<SaveQueue> self = this;
    mQueue->async([self, what = std::move(what), save = std::move(save), done = std::move(done)] {
        const bool saved = self->run(what, save) == Outcome::Saved;
        // The callback gets true only for Saved; a save that stored nothing reports false, though
        // it is not retried.
        if (done)
            DispatchQueue::main().async([done, saved] { done(saved); });
    });
}

void SaveQueue::submit(std::string what, DiskSave save, Done done) {
    if (!save)
        return;
    submit(std::move(what),
           Save([save = std::move(save)] { return save() ? Outcome::Saved : Outcome::Failed; }),
           std::move(done));
}

SaveQueue::Outcome SaveQueue::careerSave(const std::function<bool(GlobalDataManager& data)>& body) {
    // The lock is held from the lookup until the body returns, so the body works on the instance
    // that was found.
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* data = GlobalDataManager::existingInstance();
    if (!data) {
        Log::warning("save queue: no career is loaded");
        return Outcome::NothingStored;
    }
    return body(*data) ? Outcome::Saved : Outcome::Failed;
}

SaveQueue::Outcome SaveQueue::run(const std::string& what, const Save& save) {
    std::vector<Failed> earlier;
    {
        std::lock_guard lock(mMutex);
        // Taking the whole list leaves mFailed empty during the run, so pendingRetries reads 0
        // until the end.
        earlier.swap(mFailed);
    }
    std::vector<Failed> stillFailing;
    const auto attempt = [this](const std::string& name, const Save& body) {
        Outcome outcome = Outcome::Failed;
        try {
            outcome = body();
        } catch (const std::exception& e) {
            Log::error("save queue: %s threw: %s", name.c_str(), e.what());
        }
        // Locked only after the body has returned, so a slow save does not block the counter
        // readers.
        std::lock_guard lock(mMutex);
        // Retries count too: two earlier failures plus the new save add 3.
        ++mRun;
        if (outcome == Outcome::Saved)
            ++mSucceeded;
        else if (outcome == Outcome::NothingStored)
            ++mStoredNothing;
        return outcome;
    };
    // Older saves go first, so the newest one writes last.
    for (Failed& failed : earlier) {
        const Outcome outcome = attempt(failed.what, failed.save);
        if (outcome == Outcome::Saved)
            Log::info("save queue: %s saved on retry", failed.what.c_str());
        else if (outcome == Outcome::Failed)
            stillFailing.push_back(std::move(failed));
    }
    const Outcome outcome = attempt(what, save);
    if (outcome == Outcome::Saved) {
        Log::info("save queue: %s saved", what.c_str());
    } else if (outcome == Outcome::NothingStored) {
        // Nothing waits in memory to be written: there is nothing to run again either.
        Log::warning("save queue: %s stored nothing (see the reason above)", what.c_str());
    } else {
        Log::error(
            "save queue: %s failed (see the reason above); the values stay in memory and the save runs "
            "again at the next save point",
            what.c_str());
        // The same save point failing twice is retried once.
        const bool known = std::any_of(stillFailing.begin(), stillFailing.end(),
                                       [&what](const Failed& f) { return f.what == what; });
        // The name alone decides: if an entry with this name has just failed again, that older
        // body stays and the new one is not added.
        if (!known)
            stillFailing.push_back({what, save});
    }
    std::lock_guard lock(mMutex);
    mFailed = std::move(stillFailing);
    return outcome;
}

void SaveQueue::waitUntilIdle() {
    // An empty block on the serial queue returns once the saves submitted before it have run;
    // their callbacks may still be waiting on the main queue.
    mQueue->sync([] {});
}

void SaveQueue::stop() {
    mQueue->stop();
}

std::size_t SaveQueue::pendingRetries() const {
    std::lock_guard lock(mMutex);
    return mFailed.size();
}

std::uint64_t SaveQueue::savesRun() const {
    std::lock_guard lock(mMutex);
    return mRun;
}

std::uint64_t SaveQueue::savesSucceeded() const {
    std::lock_guard lock(mMutex);
    return mSucceeded;
}

std::uint64_t SaveQueue::savesStoringNothing() const {
    std::lock_guard lock(mMutex);
    return mStoredNothing;
}
