/*
 * Ties a delegate for whole touch sets to its registration, taking the phase mask from the
 * delegate once, at construction.
 */
#include "engine/core/input/VLStandardTouchHandler.h"

VLStandardTouchHandler::VLStandardTouchHandler(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority)
    : VLTouchHandler(delegate.object(), priority), _touchDelegate(delegate.get()) {
    // Without a delegate the mask is 0, so no phase is answered.
    setEnabledSelectors(_touchDelegate ? _touchDelegate->touchPhases() & VLTouchAllPhases : 0);
}

VLStandardTouchHandler*
VLStandardTouchHandler::handlerWithDelegate(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority) {
    return newAutoreleased<VLStandardTouchHandler>(delegate, priority);
}
