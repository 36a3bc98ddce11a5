/*
 * Changes a node's visibility or position in a single step. A step goes straight to the virtual
 * update, where each subclass makes its change, or does nothing without a target node. Show and
 * hide reverse into each other, while toggle and place keep the base's reverse.
 */
#include "engine/actions/VLActionInstant.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/core/scene/VLNode.h"

// Subclasses override this to keep their class and values; this one makes a plain instant action.
RefPtr<VLAction> VLActionInstant::copy() const {
    return RefPtr<VLActionInstant>::make();
}

// The elapsed time is ignored: progress goes to its end value at once.
void VLActionInstant::step(float) {
    update(1);
}

VLFiniteTimeAction* VLActionInstant::reverse() const {
    return vlAutorelease(vlCopyFiniteTimeAction(this));
}

VLShow* VLShow::action() {
    return newAutoreleased<VLShow>();
}

RefPtr<VLAction> VLShow::copy() const {
    return RefPtr<VLShow>::make();
}

void VLShow::update(float) {
    if (VLNode* node = targetNode())
        node->setVisible(true);
}

VLFiniteTimeAction* VLShow::reverse() const {
    return VLHide::action();
}

VLHide* VLHide::action() {
    return newAutoreleased<VLHide>();
}

RefPtr<VLAction> VLHide::copy() const {
    return RefPtr<VLHide>::make();
}

void VLHide::update(float) {
    if (VLNode* node = targetNode())
        node->setVisible(false);
}

VLFiniteTimeAction* VLHide::reverse() const {
    return VLShow::action();
}

VLToggleVisibility* VLToggleVisibility::action() {
    return newAutoreleased<VLToggleVisibility>();
}

RefPtr<VLAction> VLToggleVisibility::copy() const {
    return RefPtr<VLToggleVisibility>::make();
}

// Toggling twice restores the visibility, so the inherited reverse, a copy, undoes it.
void VLToggleVisibility::update(float) {
    if (VLNode* node = targetNode())
        node->setVisible(!node->visible());
}

VLPlace* VLPlace::actionWithPosition(CGPoint position) {
    return newAutoreleased<VLPlace>(position);
}

RefPtr<VLAction> VLPlace::copy() const {
    return RefPtr<VLPlace>::make(_position);
}

void VLPlace::update(float) {
    if (VLNode* node = targetNode())
        node->setPosition(_position);
}
