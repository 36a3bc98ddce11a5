#pragma once

#include "PrivateHome.h"
#include "app/sounds/WKLSounds.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Defaults.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyValue.h"

#include <cstdint>
#include <string>

// Whether the node is a sprite showing the frame of that name.
inline bool shows(const VLNode* node, const std::string& frame) {
    const auto* sprite = dynamic_cast<const VLSprite*>(node);
    const VLSpriteFrame* wanted = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
    return sprite && wanted && sprite->isFrameDisplayed(wanted);
}

// The first child of the card that shows the frame, or null.
inline const VLNode* childShowing(const VLNode* card, const std::string& frame) {
    for (const RefPtr<VLNode>& child : card->children())
        if (shows(child.get(), frame))
            return child.get();
    return nullptr;
}

// When the effect last played; 0 since the effects were last stopped.
inline std::uint32_t lastPlay(int id) {
    return WKLSounds::sharedInstance()->aluArray()[static_cast<std::size_t>(id)];
}

// What a menu's record holds in the defaults under the key, unarchived; null when there is none.
inline platform::PropertyValue storedRecord(const std::string& key) {
    const platform::PropertyValue stored = platform::Defaults::standard().object(key);
    const platform::PropertyValue::Data* bytes = stored.data();
    return bytes ? platform::KeyedUnarchiver::unarchive(*bytes) : platform::PropertyValue();
}
