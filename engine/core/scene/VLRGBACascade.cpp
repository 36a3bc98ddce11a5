/*
 * Works out displayed colour and opacity from a node's real values and its parent's displayed
 * ones. A setter stores the value and, while cascading, calls the owner's update operation, which
 * VLCascadingRGBA forwards back here. The update scales the real value and hands the result to the
 * RGBA children, whose own updates carry it further down.
 */
#include "engine/core/scene/VLRGBACascade.h"

#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"

namespace {

std::uint8_t scaledOpacity(std::uint8_t parent, std::uint8_t real) {
    // The product is an int, so it cannot overflow, and the division truncates: 128 and 200 give
    // 25600 / 255 = 100.
    return static_cast<std::uint8_t>(parent * real / 255);
}

// The parent's displayed value takes part only when the parent cascades too.
const VLRGBAProtocol* rgbaParent(const VLNode& node) {
    // Null for a root or a parent without the protocol; the setters then scale by white or 255,
    // which changes nothing.
    return dynamic_cast<const VLRGBAProtocol*>(node.parent());
}

template <class Update>
void forEachRGBAChild(const VLNode& node, Update update) {
    // A child without the protocol is skipped with its whole subtree. The update must not add or
    // remove children during this loop.
    for (const RefPtr<VLNode>& child : node.children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            update(*rgba);
}

} // namespace

void VLRGBACascade::setColor(VLNode& node, VLRGBAProtocol& owner, vlColor3B color) {
    _displayedColor = _realColor = color;
    if (!_cascadeColorEnabled)
        return;
    const VLRGBAProtocol* parent = rgbaParent(node);
    owner.updateDisplayedColor(parent && parent->isCascadeColorEnabled() ? parent->displayedColor()
                                                                         : vlWHITE);
}

void VLRGBACascade::setOpacity(VLNode& node, VLRGBAProtocol& owner, std::uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (!_cascadeOpacityEnabled)
        return;
    const VLRGBAProtocol* parent = rgbaParent(node);
    owner.updateDisplayedOpacity(parent && parent->isCascadeOpacityEnabled() ? parent->displayedOpacity()
                                                                             : 255);
}

void VLRGBACascade::updateDisplayedColor(const VLNode& node, vlColor3B parentColor) {
    _displayedColor = {scaledOpacity(parentColor.r, _realColor.r), scaledOpacity(parentColor.g, _realColor.g),
                       scaledOpacity(parentColor.b, _realColor.b)};
    if (_cascadeColorEnabled || _children == Children::Always)
        forEachRGBAChild(node,
                         [this](VLRGBAProtocol& child) { child.updateDisplayedColor(_displayedColor); });
}

void VLRGBACascade::updateDisplayedOpacity(const VLNode& node, std::uint8_t parentOpacity) {
    _displayedOpacity = scaledOpacity(parentOpacity, _realOpacity);
    if (_cascadeOpacityEnabled || _children == Children::Always)
        forEachRGBAChild(node,
                         [this](VLRGBAProtocol& child) { child.updateDisplayedOpacity(_displayedOpacity); });
}
