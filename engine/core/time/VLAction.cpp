/*
 * Holds the state actions share, a tag and two weakly held targets, with `step` and `update` left
 * empty for subclasses.
 */
#include "engine/core/time/VLAction.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/scene/VLNode.h"

VLAction* VLAction::action() {
    return newAutoreleased<VLAction>();
}

RefPtr<VLAction> VLAction::copy() const {
    RefPtr<VLAction> copy = RefPtr<VLAction>::make();
    copy->setTag(_tag);
    return copy;
}

// `_targetNode` is a raw pointer, valid only while `_target` lives, so both are set together and
// `targetNode()` checks `_target` first.
void VLAction::setTarget(Ref* target) {
    _target = target;
    // Looked up once here rather than on every step.
    _targetNode = dynamic_cast<VLNode*>(target);
}

void VLAction::startWithTarget(Ref* target) {
    setTarget(target);
    _originalTarget = target;
}

void VLAction::stop() {
    setTarget(nullptr);
}

void VLAction::step(float) {}

void VLAction::update(float) {}

std::string VLAction::description() const {
    std::string head = vlDescribe(this);
    head.pop_back();
    return head + " | Tag = " + std::to_string(_tag) + ">";
}
