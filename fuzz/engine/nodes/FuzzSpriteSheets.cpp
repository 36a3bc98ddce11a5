// Sprite-sheet and animation property lists as they arrive from files: any bytes go through the property-
// list reader, then the sheet reader (formats 0 to 3), both animation readers and the geometry-string
// parsers. Nothing here touches files or GL; the caches are emptied after every input.
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

void checkFinite(CGRect r) {
    if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
        !std::isfinite(r.size.height))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    AutoreleasePool pool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkFinite(VLSpriteFrameCache::rectFromString(text));
    const CGPoint point = VLSpriteFrameCache::pointFromString(text);
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        __builtin_trap();

    const auto root = platform::PropertyValue::fromPlist(std::span<const std::uint8_t>(data, size));
    if (root && root->dictionary()) {
        VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
        frames->addSpriteFramesWithDictionary(*root, std::string("fuzz.png"), "fuzz input");
        // Every frame read must carry finite geometry.
        if (const auto* names = (*root)["frames"].dictionary())
            for (const auto& entry : *names)
                if (VLSpriteFrame* frame = frames->spriteFrameByName(entry.first))
                    checkFinite(frame->rectInPixels());
        // The animation readers, without the file loading that "spritesheets" would start.
        VLAnimationCache* animations = VLAnimationCache::sharedAnimationCache();
        animations->parseVersion1((*root)["animations"]);
        animations->parseVersion2((*root)["animations"]);
        frames->removeSpriteFramesFromDictionary(*root);
    }
    VLAnimationCache::purgeSharedAnimationCache();
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();
    pool.drain();
    VLDirector::purgeSharedDirector();
    return 0;
}
