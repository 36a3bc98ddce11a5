#include "engine/nodes/VLMenuItemLabel.h"

#include "engine/actions/VLScaleTo.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "platform/Log.h"

namespace {

constexpr float kZoomDuration = 0.1f;
constexpr float kZoomFactor = 1.2f;

} // namespace

VLMenuItemLabel* VLMenuItemLabel::itemWithLabel(VLNode* label) {
    return itemWithLabel(label, nullptr);
}

VLMenuItemLabel* VLMenuItemLabel::itemWithLabel(VLNode* label, Block block) {
    auto* item = newAutoreleased<VLMenuItemLabel>();
    return item->initWithLabel(label, std::move(block)) ? item : nullptr;
}

bool VLMenuItemLabel::isLabel(VLNode* node) {
    return dynamic_cast<VLLabelProtocol*>(node) && dynamic_cast<VLRGBAProtocol*>(node);
}

bool VLMenuItemLabel::initWithLabel(VLNode* label, Block block) {
    if (!isLabel(label)) {
        platform::Log::warning("VLMenuItemLabel: %s is no label", label ? "the node given" : "a null node");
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

void VLMenuItemLabel::setLabel(VLNode* label) {
    if (label == _label.get())
        return;
    if (!isLabel(label)) {
        platform::Log::warning("VLMenuItemLabel: %s is no label; the label stays",
                               label ? "the node" : "null");
        return;
    }
    if (_label)
        removeChild(_label.get(), true);
    _label = label;
    label->setAnchorPoint({0, 0});
    addChild(label);
    setContentSize(label->contentSize());
}

void VLMenuItemLabel::setString(const std::string& text) {
    dynamic_cast<VLLabelProtocol*>(_label.get())->setString(text);
    setContentSize(_label->contentSize());
}

void VLMenuItemLabel::selected() {
    if (!isEnabled())
        return;
    VLMenuItem::selected();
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
    stopActionByTag(kZoomActionTag);
    VLAction* zoom = VLScaleTo::actionWithDuration(kZoomDuration, _originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void VLMenuItemLabel::activate() {
    if (!isEnabled())
        return;
    stopAllActions();
    setScale(_originalScale);
    VLMenuItem::activate();
}

void VLMenuItemLabel::setIsEnabled(bool enabled) {
    if (enabled != isEnabled()) {
        auto* rgba = dynamic_cast<VLRGBAProtocol*>(_label.get());
        if (enabled) {
            rgba->setColor(_colorBackup);
        } else {
            _colorBackup = rgba->color();
            rgba->setColor(_disabledColor);
        }
    }
    VLMenuItem::setIsEnabled(enabled);
}
