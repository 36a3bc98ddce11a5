/*
 * Stores a delegate with its priority; the phase mask stays 0 until it is set.
 */
#include "engine/core/input/VLTouchHandler.h"

VLTouchHandler::VLTouchHandler(Ref* delegate, int priority) : _delegate(delegate), _priority(priority) {}

VLTouchHandler* VLTouchHandler::handlerWithDelegate(Ref* delegate, int priority) {
    return newAutoreleased<VLTouchHandler>(delegate, priority);
}
