/*
 * Makes autoreleased records of a ratio and an offset; the child stays null until setChild is
 * called.
 */
#include "engine/nodes/CGPointObject.h"

#include "engine/core/scene/VLNode.h"

CGPointObject* CGPointObject::pointWithCGPoint(CGPoint ratio, CGPoint offset) {
    auto* point = newAutoreleased<CGPointObject>();
    return point->initWithCGPoint(ratio, offset) ? point : nullptr;
}

bool CGPointObject::initWithCGPoint(CGPoint ratio, CGPoint offset) {
    _ratio = ratio;
    _offset = offset;
    return true;
}
