#pragma once

#include "PrivateHome.h"
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/GlobalDataManager.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/PropertyValue.h"
#include "ui/widgets/WKLGrid.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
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

// The first table among the window's children, or null.
inline const WKLGrid* tableIn(const VLNode* window) {
    for (const RefPtr<VLNode>& child : window->children())
        if (const auto* grid = dynamic_cast<const WKLGrid*>(child.get()))
            return grid;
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

inline PilotPlayer* player() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

// The player owns exactly these boats, none of them chosen yet.
inline void ownBoats(std::initializer_list<int> types) {
    PilotPlayer* pilot = player();
    pilot->reset();
    RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
    ASSERT_TRUE(info->initWithRoza(-1, 0));
    pilot->addLeagueInfo(info.get(), 0);
    for (const int type : types)
        ASSERT_TRUE(pilot->addRoza(RozaStats::createRozaStatsFromType(type)));
}

// The current profile's value under the name, written and read as the menus keep their choices.
inline void store(const char* name, platform::PropertyValue value) {
    platform::Defaults::standard().set(GlobalSettings::keyForCurrentProfile(name), std::move(value));
}
inline platform::PropertyValue stored(const char* name) {
    return platform::Defaults::standard().object(GlobalSettings::keyForCurrentProfile(name));
}
