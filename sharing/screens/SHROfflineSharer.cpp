#include "sharing/screens/SHROfflineSharer.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "sharing/screens/SHRSharerRegistry.h"

using platform::Log;
using platform::PropertyValue;

void SHROfflineSharer::install() {
    SHR::setOfflineJobMaker(&SHROfflineSharer::jobForEntry);
}

std::optional<SHR::OfflineJob> SHROfflineSharer::jobForEntry(const PropertyValue::Dictionary& entry) {
    const PropertyValue value(entry);
    const std::string* sharerId = value["sharer"].string();
    if (!sharerId || !SHRSharerRegistry::sharerClass(*sharerId)) {
        Log::error("sharing: the offline share names the unknown sharer \"%s\"",
                   sharerId ? sharerId->c_str() : "");
        return std::nullopt;
    }
    SHRItem* item = SHRItem::itemFromDictionary(value["item"]);
    if (!item)
        return std::nullopt;
    RefPtr<SHROfflineSharer> job = RefPtr<SHROfflineSharer>::make(RefPtr<SHRItem>(item), *sharerId);
    return SHR::OfflineJob{[job] { return job->main(); }, [job] { job->cancel(); }};
}

SHROfflineSharer::SHROfflineSharer(RefPtr<SHRItem> item, std::string sharerId)
    : _item(std::move(item)), _sharerId(std::move(sharerId)) {}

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
    const SHRSharerClass* sharerClass = SHRSharerRegistry::sharerClass(_sharerId);
    _sharer = sharerClass ? sharerClass->make() : nullptr;
    if (!_sharer) {
        finish(false);
        return;
    }
    _sharer->setItem(_item.get());
    _sharer->setQuiet(true);
    _sharer->setShareDelegate(this);
    // Offline again, the sharer would only queue the share once more: the entry waits as it is.
    if (!_sharer->isAuthorized() || (_sharer->shareRequiresInternetConnection() && !SHR::connected())) {
        finish(false);
        return;
    }
    if (!_sharer->tryToSend())
        finish(false);
}

void SHROfflineSharer::finish(bool sent) {
    if (!shouldRun())
        return;
    // A share not sent keeps its entry as it is, attachments included, for the next flush.
    const SHR::OfflineResult result{sent};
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
    finish(false);
}

void SHROfflineSharer::sharerFinishedSending(SHRSharer*) {
    finish(true);
}

void SHROfflineSharer::sharer(SHRSharer*, const SHRError&, bool) {
    finish(false);
}

void SHROfflineSharer::sharerCancelledSending(SHRSharer*) {
    finish(false);
}
