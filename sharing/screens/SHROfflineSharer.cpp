#include "sharing/screens/SHROfflineSharer.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/SHRSharerRegistry.h"

using platform::Log;
using platform::PropertyValue;

void SHROfflineSharer::install() {
    SHR::setOfflineJobMaker(&SHROfflineSharer::jobForEntry);
}

std::optional<SHR::OfflineJob> SHROfflineSharer::jobForEntry(const PropertyValue::Dictionary& entry) {
    const PropertyValue value(entry);
    const std::string* sharerId = value["sharer"].string();
    // The presenter logs the entry that waits for its sharer, once.
    const SHRSharerClass* sharerClass = sharerId ? SHRSharerRegistry::sharerClass(*sharerId) : nullptr;
    if (!sharerClass)
        return std::nullopt;
    SHRItem* item = SHRItem::itemFromDictionary(value["item"]);
    // No run can send it: it fails for good, and the presenter drops it as it drops an entry of another
    // shape.
    if (!item) {
        const std::string title = sharerClass->sharerTitle ? sharerClass->sharerTitle() : *sharerId;
        return SHR::OfflineJob{[title] {
                                   return SHR::OfflineResult{SHR::OfflineResult::Outcome::Failed, title,
                                                             "it cannot be read back"};
                               },
                               [] {}};
    }
    RefPtr<SHROfflineSharer> job = RefPtr<SHROfflineSharer>::make(RefPtr<SHRItem>(item), *sharerId, entry);
    return SHR::OfflineJob{[job] { return job->main(); }, [job] { job->cancel(); }};
}

SHROfflineSharer::SHROfflineSharer(RefPtr<SHRItem> item, std::string sharerId,
                                   PropertyValue::Dictionary entry)
    : _item(std::move(item)), _sharerId(std::move(sharerId)), _entry(std::move(entry)) {}

bool SHROfflineSharer::shouldRun() const {
    std::lock_guard lock(_mutex);
    return !_readyToFinish;
}

SHR::OfflineResult SHROfflineSharer::main() {
    if (shouldRun() && _item && !_sharerId.empty())
        platform::DispatchQueue::main().async([self = RefPtr<SHROfflineSharer>(this)] {
            if (self->shouldRun())
                self->share();
        });
    std::unique_lock lock(_mutex);
    _finished.wait(lock, [this] { return _readyToFinish; });
    return _result;
}

void SHROfflineSharer::share() {
    using Outcome = SHR::OfflineResult::Outcome;
    const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(_sharerId);
    // Held here as well: the sharer's answers may end the job, which lets go of it, while it still runs.
    const RefPtr<SHRSharer> sharer = sharerClass ? sharerClass->make() : nullptr;
    _sharer = sharer;
    if (!sharer) {
        finish(Outcome::Failed, "no such sharer");
        return;
    }
    _sharerTitle = sharer->sharerTitle();
    sharer->setItem(_item.get());
    sharer->setQuiet(true);
    // Taken off the disk inside the reply's handling: a kill before the job has ended must not leave the
    // sent share queued for the next start.
    sharer->setOfflineReplay([entry = _entry] { SHR::offlineShareSent(entry); });
    sharer->setShareDelegate(this);
    // Offline again, the sharer would only queue the share once more: the entry waits as it is.
    if (sharer->shareRequiresInternetConnection() && !SHR::connected()) {
        finish(Outcome::Waiting);
        return;
    }
    // A service this run has no address for (see SHRTwitter) would only queue the share again.
    if (!sharer->canShare()) {
        Log::info("sharing: %s cannot be reached from this run; its share waits", _sharerTitle.c_str());
        finish(Outcome::Waiting);
        return;
    }
    if (!sharer->isAuthorized()) {
        finish(Outcome::NeedsLogin);
        return;
    }
    if (!sharer->tryToSend())
        finish(Outcome::Failed, "it cannot be sent");
}

void SHROfflineSharer::finish(SHR::OfflineResult::Outcome outcome, const std::string& error) {
    if (!shouldRun())
        return;
    // A share that waits keeps its entry as it is, attachments included, for the next flush.
    const SHR::OfflineResult result{outcome, _sharerTitle, error};
    if (_sharer) {
        _sharer->setShareDelegate(nullptr);
        _sharer = nullptr;
    }
    {
        std::lock_guard lock(_mutex);
        _result = result;
        _readyToFinish = true;
    }
    _finished.notify_all();
}

void SHROfflineSharer::cancel() {
    finish(SHR::OfflineResult::Outcome::Waiting);
}

void SHROfflineSharer::sharerFinishedSending(SHRSharer*) {
    finish(SHR::OfflineResult::Outcome::Sent);
}

void SHROfflineSharer::sharer(SHRSharer*, const std::optional<SHRError>& error, bool shouldRelogin) {
    using Outcome = SHR::OfflineResult::Outcome;
    if (shouldRelogin)
        finish(Outcome::LoginRefused);
    else if (error && error->domain == SHR::kErrorDomain && error->code == SHR::kErrorQueued)
        finish(Outcome::Waiting);
    else if (error && !error->localizedDescription.empty())
        finish(Outcome::Failed, error->localizedDescription);
    else
        finish(Outcome::Failed, SHRLocalizedFormat("There was an error while sharing"));
}

void SHROfflineSharer::sharerCancelledSending(SHRSharer*) {
    finish(SHR::OfflineResult::Outcome::Waiting);
}

void SHROfflineSharer::logInToReplay(const std::string& sharerId) {
    const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(sharerId);
    const RefPtr<SHRSharer> sharer = sharerClass ? sharerClass->make() : nullptr;
    if (!sharer)
        return;
    // The login's own screens and requests keep the sharer alive until it has ended; the replay follows
    // the login as it follows any other (SHR::loginSucceeded).
    sharer->promptAuthorization();
}
