/*
 * Runs one interval action inside another of the same duration. Start, stop and progress are
 * handed on to the inner action, here with the progress unchanged. Copy and reverse both build
 * their result through the virtual withInner, so an override of it decides the class of both.
 */
#include "engine/actions/VLActionEase.h"

#include "engine/actions/VLActionCopy.h"
#include "platform/core/Log.h"

VLActionEase::VLActionEase(VLActionInterval* inner) : VLActionInterval(inner->duration()), _inner(inner) {}

bool VLActionEase::canEase(const VLActionInterval* inner) {
    if (!inner)
        platform::Log::warning("ease action: no action to ease");
    return inner != nullptr;
}

// The check comes before construction because the constructor reads the inner action's duration at
// once.
VLActionEase* VLActionEase::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLActionEase>(inner) : nullptr;
}

RefPtr<VLActionEase> VLActionEase::withInner(VLActionInterval* inner) const {
    return RefPtr<VLActionEase>::make(inner);
}

RefPtr<VLAction> VLActionEase::copy() const {
    return withInner(vlCopyIntervalAction(_inner.get()).get());
}

void VLActionEase::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void VLActionEase::stop() {
    _inner->stop();
    VLActionInterval::stop();
}

void VLActionEase::update(float t) {
    _inner->update(t);
}

VLActionEase* VLActionEase::reverse() const {
    VLActionInterval* innerReverse = _inner->reverse();
    return innerReverse ? vlAutorelease(withInner(innerReverse)) : nullptr;
}
