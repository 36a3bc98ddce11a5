/*
 * Runs a menu item around one label node: selecting zooms the item, unselecting brings it back,
 * and disabling recolours the label. The scale before the zoom and the colour before disabling are
 * saved in the item, so each change must read its saved value before overwriting it. Zoom actions
 * share one tag, by which a new one finds and stops the last.
 */
#include "engine/nodes/VLMenuItemLabel.h"

#include "engine/actions/VLScaleTo.h"
#include "platform/core/Log.h"

namespace {

constexpr float kZoomDuration = 0.1f;
// Multiplies the item's own scale: an item at 0.5 zooms to 0.6.
constexpr float kZoomFactor = 1.2f;

} // namespace

VLMenuItemLabel* VLMenuItemLabel::itemWithLabel(Label label) {
    return itemWithLabel(label, nullptr);
}

VLMenuItemLabel* VLMenuItemLabel::itemWithLabel(Label label, Block block) {
    auto* item = newAutoreleased<VLMenuItemLabel>();
    return item->initWithLabel(label, std::move(block)) ? item : nullptr;
}

bool VLMenuItemLabel::initWithLabel(Label label, Block block) {
    if (!label.node) {
        platform::Log::warning("VLMenuItemLabel: no label given");
        return false;
    }
    if (!VLMenuItem::initWithBlock(std::move(block)))
        return false;
    _originalScale = 1.0f;
    _colorBackup = vlWHITE;
    _disabledColor = {126, 126, 126};
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void VLMenuItemLabel::setLabel(Label label) {
    // Also ends the call quietly when both are null; without it, giving the same label again would
    // remove and clean up the node in use.
    if (label.node == _label.get())
        return;
    if (!label.node) {
        platform::Log::warning("VLMenuItemLabel: no label given; the label stays");
        return;
    }
    if (_label)
        removeChild(_label.get(), true);
    // This reference keeps the node alive; the two interface pointers below point into the same
    // node, so all three must change together.
    _label = label.node;
    _labelText = label.text;
    _labelColour = label.colour;
    // With its anchor in the corner, the label lies over the item's content box, which takes the
    // same size.
    label.node->setAnchorPoint({0, 0});
    addChild(label.node);
    setContentSize(label.node->contentSize());
}

void VLMenuItemLabel::setString(const std::string& text) {
    if (!_labelText)
        return;
    _labelText->setString(text);
    setContentSize(_label->contentSize());
}

void VLMenuItemLabel::selected() {
    if (!isEnabled())
        return;
    VLMenuItem::selected();
    // A running zoom means the present scale is in between. Saving it would make the item grow:
    // caught at 1.1, it would next zoom to 1.32 instead of 1.2.
    if (VLAction* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        _originalScale = scale();
    VLAction* zoom = VLScaleTo::actionWithDuration(kZoomDuration, _originalScale * kZoomFactor);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void VLMenuItemLabel::unselected() {
    if (!isEnabled())
        return;
    VLMenuItem::unselected();
    // Two zooms at once would both set the scale, so the old one ends first.
    stopActionByTag(kZoomActionTag);
    VLAction* zoom = VLScaleTo::actionWithDuration(kZoomDuration, _originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void VLMenuItemLabel::activate() {
    if (!isEnabled())
        return;
    // Stops every action on the item, not just the zoom, and puts the scale back at once, before
    // the base class activates.
    stopAllActions();
    setScale(_originalScale);
    VLMenuItem::activate();
}

void VLMenuItemLabel::setIsEnabled(bool enabled) {
    // Only a real change swaps colours; disabling twice would otherwise save the disabled colour
    // as the one to restore.
    if (enabled != isEnabled() && _labelColour) {
        if (enabled) {
            _labelColour->setColor(_colorBackup);
        } else {
            _colorBackup = _labelColour->color();
            _labelColour->setColor(_disabledColor);
        }
    }
    // Comes last, since the test above needs the old state.
    VLMenuItem::setIsEnabled(enabled);
}
