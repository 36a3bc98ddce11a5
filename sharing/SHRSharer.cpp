/*
 * Runs a share in two steps: share() logs at once and queues sendDidFinish(), which posts the
 * notification later.
 */
#include "sharing/SHRSharer.h"

#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

SHRSharer::SHRSharer() : mItem(RefPtr<SHRItem>::make()) {}

SHRSharer::~SHRSharer() = default;

void SHRSharer::setItem(SHRItem* item) {
    // A fresh item stands in for null because share() calls through mItem without a check.
    mItem = item ? RefPtr<SHRItem>(item) : RefPtr<SHRItem>::make();
}

void SHRSharer::share() {
    platform::Log::info("sharing to %s (%s):\n%s", sharerTitle().c_str(), sharerId().c_str(),
                        mItem->description().c_str());
    platform::DispatchQueue::main().async([self = RefPtr<SHRSharer>(this)] { self->sendDidFinish(); });
}

void SHRSharer::sendDidFinish() {
    platform::NotificationCenter::defaultCenter().post(kSendDidFinish, {}, this);
}
