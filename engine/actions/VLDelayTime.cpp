/*
 * Makes, copies and reverses pauses from the duration alone, since the class adds no state of its
 * own.
 */
#include "engine/actions/VLDelayTime.h"

VLDelayTime* VLDelayTime::actionWithDuration(float duration) {
    return newAutoreleased<VLDelayTime>(duration);
}

RefPtr<VLAction> VLDelayTime::copy() const {
    return RefPtr<VLDelayTime>::make(duration());
}

VLDelayTime* VLDelayTime::reverse() const {
    return newAutoreleased<VLDelayTime>(duration());
}
