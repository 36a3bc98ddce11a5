/*
 * Copies actions with their type checked and turns an array into a list of finite-time actions,
 * for composites to build their parts from.
 */
#include "engine/actions/VLActionCopy.h"

#include "engine/actions/VLDelayTime.h"
#include "engine/core/base/VLArray.h"
#include "platform/core/Log.h"

#include <typeinfo>

RefPtr<VLFiniteTimeAction> vlCopyFiniteTimeAction(const VLFiniteTimeAction* action) {
    if (!action)
        return nullptr;
    RefPtr<VLAction> copy = action->copy();
    if (auto* typed = dynamic_cast<VLFiniteTimeAction*>(copy.get()))
        return typed;
    platform::Log::error("action copy: %s does not copy itself; a pause stands in", typeid(*action).name());
    // Keeping the duration leaves the timing of the surrounding composite unchanged.
    return RefPtr<VLDelayTime>::make(action->duration());
}

RefPtr<VLActionInterval> vlCopyIntervalAction(const VLActionInterval* action) {
    if (!action)
        return nullptr;
    RefPtr<VLAction> copy = action->copy();
    // Stricter than the function above: a copy that is finite-time but not an interval action is
    // replaced as well.
    if (auto* typed = dynamic_cast<VLActionInterval*>(copy.get()))
        return typed;
    platform::Log::error("action copy: %s does not copy itself; a pause stands in", typeid(*action).name());
    return RefPtr<VLDelayTime>::make(action->duration());
}

std::vector<VLFiniteTimeAction*> vlFiniteTimeActions(const VLArray* actions) {
    std::vector<VLFiniteTimeAction*> list;
    // Other objects keep their place as null, where vlPairUp stops: an action, a foreign object
    // and a second action pair up to the first action alone. The pointers are borrowed, so the
    // array must outlive their use.
    if (actions)
        for (Ref* object : *actions)
            list.push_back(dynamic_cast<VLFiniteTimeAction*>(object));
    return list;
}
