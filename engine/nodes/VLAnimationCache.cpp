/*
 * Keeps animations by name and fills the table from property lists. A file is read into a
 * dictionary, the sprite sheets it names are loaded, and a parser chosen by the format number
 * builds animations from frames found in the shared sprite-frame cache. The parsers store through
 * sharedAnimationCache(), not through the object they are called on. The table holds references,
 * so an animation taken out of it lives on while something else, such as a VLAnimate, holds it.
 */
#include "engine/nodes/VLAnimationCache.h"

#include "engine/core/scene/VLDirector.h"

#include "engine/core/base/VLDescription.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"

#include <cmath>
#include <cstdint>
#include <limits>

using platform::PropertyValue;

namespace {

// Returns a reference to the one slot, so that the getter can fill it and the purge can empty it.
// The static is built on the first call.
RefPtr<VLAnimationCache>& sharedCache() {
    static RefPtr<VLAnimationCache> cache;
    return cache;
}

// NaN and infinities from a file become 0. An infinite delay would otherwise pass the "greater
// than 0" test in VLAnimate and give an action that never ends.
float finiteFloat(const PropertyValue& value) {
    const auto f = static_cast<float>(value.toDouble());
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace

VLAnimationCache* VLAnimationCache::sharedAnimationCache() {
    RefPtr<VLAnimationCache>& cache = sharedCache();
    if (!cache) {
        cache = RefPtr<VLAnimationCache>::make();
        // Emptied when the director ends.
        VLDirector::addCachePurger(&VLAnimationCache::purgeSharedAnimationCache, false);
    }
    return cache.get();
}

// Drops only the shared reference; the next call to sharedAnimationCache() makes a new, empty
// cache. Pointers got from the getter earlier must not be used after this unless their holder kept
// a reference.
void VLAnimationCache::purgeSharedAnimationCache() {
    sharedCache().reset();
}

VLAnimationCache::VLAnimationCache() = default;
VLAnimationCache::~VLAnimationCache() = default;

// A name already in the table gets the new animation in place of the old one; a null animation is
// ignored and does not remove the entry.
void VLAnimationCache::addAnimation(VLAnimation* animation, const std::string& name) {
    if (animation)
        _animations[name] = animation;
}

void VLAnimationCache::removeAnimationByName(const std::string& name) {
    _animations.erase(name);
}

// The map compares with std::less<>, so the view is looked up without building a string. The
// pointer is borrowed from the table, and an unknown name gives null.
VLAnimation* VLAnimationCache::animationByName(std::string_view name) const {
    auto found = _animations.find(name);
    return found == _animations.end() ? nullptr : found->second.get();
}

// True means that the file was read, not that an animation was stored.
bool VLAnimationCache::addAnimationsWithFile(const std::string& plist) {
    std::optional<PropertyValue> dictionary = VLSpriteFrameCache::readPropertyList(plist, "animation list");
    if (!dictionary)
        return false;
    addAnimationsWithDictionary(*dictionary);
    return true;
}

void VLAnimationCache::addAnimationsWithDictionary(const PropertyValue& dictionary) {
    const PropertyValue& animations = dictionary["animations"];
    if (!animations.dictionary())
        return;
    const PropertyValue& properties = dictionary["properties"];
    // Lists without a "properties" dictionary count as version 1.
    std::int64_t format = 1;
    if (properties.dictionary()) {
        format = properties["format"].toInteger();
        // Has to happen before parsing, because the parsers leave out frames whose names the
        // sprite-frame cache does not know yet. Entries that are not strings are skipped.
        if (const PropertyValue::Array* sheets = properties["spritesheets"].array())
            for (const PropertyValue& sheet : *sheets)
                if (const std::string* name = sheet.string())
                    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(*name);
    }
    // Any other format number stores no animations, although the sheets above have been loaded by
    // then.
    if (format == 1)
        parseVersion1(animations);
    else if (format == 2)
        parseVersion2(animations);
}

void VLAnimationCache::parseVersion1(const PropertyValue& animations) {
    const PropertyValue::Dictionary* entries = animations.dictionary();
    if (!entries)
        return;
    VLSpriteFrameCache* frameCache = VLSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, animation] : *entries) {
        const PropertyValue::Array* names = animation["frames"].array();
        if (!names)
            continue;
        VLAnimation::Frames frames;
        for (const PropertyValue& frameName : *names) {
            const std::string* text = frameName.string();
            VLSpriteFrame* spriteFrame = text ? frameCache->spriteFrameByName(*text) : nullptr;
            if (!spriteFrame)
                continue;
            // Version 1 has no per-frame delay: each frame lasts one unit, and the animation's
            // "delay" is the length of that unit. Three known frames with a delay of 0.2 play for
            // 0.6 s.
            auto frame = RefPtr<VLAnimationFrame>::make();
            if (frame->initWithSpriteFrame(spriteFrame, 1))
                frames.push_back(frame);
        }
        if (frames.empty())
            continue;
        sharedAnimationCache()->addAnimation(
            VLAnimation::animationWithAnimationFrames(frames, finiteFloat(animation["delay"]), 1), name);
    }
}

void VLAnimationCache::parseVersion2(const PropertyValue& animations) {
    const PropertyValue::Dictionary* entries = animations.dictionary();
    if (!entries)
        return;
    VLSpriteFrameCache* frameCache = VLSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, animation] : *entries) {
        const PropertyValue::Array* list = animation["frames"].array();
        if (!list)
            continue;
        VLAnimation::Frames frames;
        for (const PropertyValue& entry : *list) {
            const std::string* spriteName = entry["spriteframe"].string();
            VLSpriteFrame* spriteFrame = spriteName ? frameCache->spriteFrameByName(*spriteName) : nullptr;
            if (!spriteFrame)
                continue;
            // Becomes the frame's user info, which VLAnimate posts when it shows the frame. A
            // value that is not a dictionary is replaced by null, as the frame expects one or the
            // other.
            const PropertyValue& notification = entry["notification"];
            auto frame = RefPtr<VLAnimationFrame>::make();
            if (frame->initWithSpriteFrame(spriteFrame, finiteFloat(entry["delayUnits"]),
                                           notification.dictionary() ? notification : PropertyValue()))
                frames.push_back(frame);
        }
        // A missing count means one loop, while an explicit 0 is kept and makes VLAnimate fall
        // back to its minimum duration.
        const PropertyValue& loopsValue = animation["loops"];
        std::int64_t loops = loopsValue.isNull() ? 1 : loopsValue.toInteger();
        // A file's count must still fit the field: negative counts play nothing, huge ones saturate.
        if (loops < 0)
            loops = 0;
        // Limited while still 64 bits wide: 4294967296 becomes 4294967295 here, whereas the cast
        // alone would wrap it to 0.
        if (loops > std::numeric_limits<std::uint32_t>::max())
            loops = std::numeric_limits<std::uint32_t>::max();
        // Not tested for null, because initWithAnimationFrames returns true in every case. If it
        // ever learns to fail, the call on the result below needs a check.
        VLAnimation* result = VLAnimation::animationWithAnimationFrames(
            frames, finiteFloat(animation["delayPerUnit"]), static_cast<std::uint32_t>(loops));
        result->setRestoreOriginalFrame(animation["restoreOriginalFrame"].toBool());
        sharedAnimationCache()->addAnimation(result, name);
    }
}

std::string VLAnimationCache::description() const {
    std::string head = vlDescribe(this);
    head.pop_back();
    return head + " | num of animations =  " + std::to_string(_animations.size()) + ">";
}
