#include "engine/core/input/VLStandardTouchHandler.h"

VLStandardTouchHandler::VLStandardTouchHandler(Ref* delegate, int priority)
    : VLTouchHandler(delegate, priority), _touchDelegate(dynamic_cast<VLTouchAllAtOnceDelegate*>(delegate)) {
    setEnabledSelectors(_touchDelegate ? _touchDelegate->touchPhases() & VLTouchAllPhases : 0);
}

VLStandardTouchHandler* VLStandardTouchHandler::handlerWithDelegate(Ref* delegate, int priority) {
    return newAutoreleased<VLStandardTouchHandler>(delegate, priority);
}
