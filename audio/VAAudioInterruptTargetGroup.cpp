/*
 * Hands mute and enable changes on to a list of retained targets.
 */
#include "audio/VAAudioInterruptTargetGroup.h"

#include <algorithm>

VAAudioInterruptTargetGroup::VAAudioInterruptTargetGroup() {
    _children.reserve(32);
}

void VAAudioInterruptTargetGroup::removeAudioInterruptTarget(const VAAudioInterruptProtocol* member) {
    // Adding a target twice makes two entries, and both go here, along with their references.
    std::erase_if(_children, [member](const Member& child) { return child.target == member; });
}

void VAAudioInterruptTargetGroup::setMute(bool mute) {
    // Skipping an unchanged value misses no member, because each got the current switches when
    // added.
    if (mute == _mute)
        return;
    _mute = mute;
    for (const Member& child : _children)
        child.target->setMute(mute);
}

void VAAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    for (const Member& child : _children)
        child.target->setEnabled(enabled);
}
