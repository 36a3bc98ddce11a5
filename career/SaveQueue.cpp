#include "career/SaveQueue.h"

#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/RefPtr.h"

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
    RefPtr<SaveQueue> self = this;
    mQueue->async([self, what = std::move(what), save = std::move(save), done = std::move(done)] {
        const bool saved = self->run(what, save);
        if (done)
            DispatchQueue::main().async([done, saved] { done(saved); });
    });
}

bool SaveQueue::run(const std::string& what, const Save& save) {
    std::vector<Failed> earlier;
    {
        std::lock_guard lock(mMutex);
        earlier.swap(mFailed);
    }
    std::vector<Failed> stillFailing;
    const auto attempt = [this](const std::string& name, const Save& body) {
        bool ok = false;
        try {
            ok = body();
        } catch (const std::exception& e) {
            Log::error("save queue: %s threw: %s", name.c_str(), e.what());
        }
        std::lock_guard lock(mMutex);
        ++mRun;
        if (ok)
            ++mSucceeded;
        return ok;
    };
    for (Failed& failed : earlier) {
        if (attempt(failed.what, failed.save))
            Log::info("save queue: %s saved on retry", failed.what.c_str());
        else
            stillFailing.push_back(std::move(failed));
    }
    const bool saved = attempt(what, save);
    if (saved) {
        Log::info("save queue: %s saved", what.c_str());
    } else {
        Log::error(
            "save queue: %s failed (see the reason above); the values stay in memory and the save runs "
            "again at the next save point",
            what.c_str());
        // The same save point failing twice is retried once.
        const bool known = std::any_of(stillFailing.begin(), stillFailing.end(),
                                       [&what](const Failed& f) { return f.what == what; });
        if (!known)
            stillFailing.push_back({what, save});
    }
    std::lock_guard lock(mMutex);
    mFailed = std::move(stillFailing);
    return saved;
}

void SaveQueue::waitUntilIdle() {
    mQueue->sync([] {});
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
