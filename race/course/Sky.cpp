#include "race/course/Sky.h"

#include "app/settings/GlobalSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/Log.h"
#include "race/course/SpriteDeco.h"
#include "race/course/Track.h"

#include <cmath>
#include <initializer_list>
#include <span>

using platform::Log;

namespace {

// One decoration of a track: a frame, or an animation (which runs at speed 2), at a phone position.
struct Deco {
    const char* name;
    bool animated;
    float x, y;
    bool fixed;
    float speed;
    float rotation = NAN; // left alone when not a number
};

constexpr Deco frame(const char* name, float x, float y, bool fixed, float speed, float rotation = NAN) {
    return {name, false, x, y, fixed, speed, rotation};
}
constexpr Deco animation(const char* name, float x, float y, bool fixed) {
    return {name, true, x, y, fixed, 2};
}

constexpr bool kFixed = true;
constexpr bool kScrolls = false;

// clang-format off
constexpr Deco kTrack0[] = {
    animation(SpriteDeco::kSunAnimation, 300, 357, kFixed),
    frame("jetCloud.png", 800, 336, kScrolls, 2, 90), frame("jetCloud.png", 1500, 306, kScrolls, 2, 90)};
constexpr Deco kTrack1[] = {frame("cloud.png", 600, 336, kScrolls, 2), frame("cloud.png", 800, 306, kScrolls, 2)};
constexpr Deco kTrack2[] = {
    animation(SpriteDeco::kSunsetAnimation, 300, 157, kFixed),
    frame("cloud.png", 600, 336, kScrolls, 1), frame("cloud.png", 800, 306, kScrolls, 1),
    frame("island_2.png", 600, 150, kScrolls, 2), frame("island.png", 1300, 150, kScrolls, 2),
    frame("island_2.png", 1400, 150, kScrolls, 2), frame("island.png", 1600, 145, kScrolls, 2)};
constexpr Deco kTrack3[] = {
    frame("redMoon.png", 200, 356, kFixed, 2), frame("star.png", 50, 400, kFixed, 2),
    frame("star.png", 350, 490, kFixed, 2), frame("star.png", 500, 410, kFixed, 2),
    frame("star.png", 525, 330, kFixed, 2), frame("star.png", 700, 430, kFixed, 2)};
constexpr Deco kTrack5[] = {animation(SpriteDeco::kVegasAnimation, 800, 198, kScrolls)};
constexpr Deco kTrack6[] = {frame("fuzzySun.png", 300, 198, kFixed, 2)};
constexpr Deco kTrack7[] = {
    frame("sunFog.png", 400, 256, kFixed, 2), frame("mountainFog1.png", 600, 191, kScrolls, 2),
    frame("mountainFog2.png", 1200, 191, kScrolls, 2), frame("mountainFog1.png", 1400, 191, kScrolls, 2),
    frame("fog.png", 150, 256, kScrolls, 2), frame("mountainFog2.png", 2100, 191, kScrolls, 2),
    frame("fog.png", 50, 220, kScrolls, 2)};
constexpr Deco kTrack8[] = {frame("crescent.png", 200, 356, kFixed, 2)};
constexpr Deco kTrack9[] = {
    frame("crescent.png", 600, 356, kFixed, 2), frame("cloud.png", 600, 336, kScrolls, 2),
    frame("cloud.png", 800, 306, kScrolls, 2), frame("cloud.png", 1300, 356, kScrolls, 2),
    frame("mountainRazor2.png", 1200, 191, kScrolls, 2), frame("mountainRazor1.png", 1400, 191, kScrolls, 2),
    frame("mountainRazor2.png", 2100, 191, kScrolls, 2)};
constexpr Deco kTrack10[] = {
    frame("jetCloud.png", 800, 336, kScrolls, 2, 90), frame("jetCloud.png", 1500, 306, kScrolls, 2, 90),
    frame("jetCloud.png", 1800, 286, kScrolls, 2, 90)};
constexpr Deco kTrack11[] = {
    frame("hotSunNude.png", 600, 356, kFixed, 2), frame("fog.png", 800, 336, kScrolls, 2, 0),
    frame("fog.png", 1200, 306, kScrolls, 2, 0), frame("containerRoza.png", 300, 183, kScrolls, 2, 0),
    frame("containerRoza.png", 1500, 183, kScrolls, 2, 0)};
constexpr Deco kTrack12[] = {
    frame("iceberg1.png", 600, 191, kScrolls, 2), frame("iceberg2.png", 1200, 191, kScrolls, 2),
    frame("iceberg1.png", 1400, 191, kScrolls, 2), frame("iceberg2.png", 2100, 191, kScrolls, 2)};
constexpr Deco kTrack14[] = {
    frame("BigSunset.png", 400, 207, kFixed, 2), frame("cloudDark.png", 600, 260, kScrolls, 1),
    frame("cloudDark.png", 800, 240, kScrolls, 1), frame("cloudDark.png", 1300, 246, kScrolls, 1)};
constexpr Deco kTrack15[] = {
    frame("cloudDark.png", 600, 360, kScrolls, 1), frame("cloudDark.png", 800, 340, kScrolls, 1),
    frame("cloudDark.png", 1300, 346, kScrolls, 1)};
constexpr Deco kTrack17[] = {frame("sunFog.png", 200, 340, kFixed, 2), frame("fog.png", 450, 256, kScrolls, 2)};
constexpr Deco kTrack18[] = {frame("sunFog.png", 340, 235, kFixed, 2), frame("fog.png", 200, 356, kScrolls, 2)};
constexpr Deco kTrack19[] = {
    animation(SpriteDeco::kSunsetAnimation, 400, 157, kFixed), frame("cloud.png", 400, 306, kScrolls, 2)};
constexpr Deco kTrack20[] = {
    animation(SpriteDeco::kSunsetAnimation, 400, 157, kFixed), frame("cloud.png", 300, 256, kScrolls, 2)};
constexpr Deco kTrack22[] = {frame("redMoon.png", 100, 356, kFixed, 2), frame("cloud.png", 500, 356, kScrolls, 2)};
constexpr Deco kTrack23[] = {
    animation(SpriteDeco::kSunsetAnimation, 300, 157, kFixed), frame("cloud.png", 600, 336, kScrolls, 2),
    frame("cloud.png", 800, 306, kScrolls, 2), frame("island.png", 1300, 150, kScrolls, 2),
    frame("island.png", 1600, 145, kScrolls, 2)};
// clang-format on

// Tracks 13, 16 and 21 have none; 4 is dressed as 2, and 24 as 3.
std::span<const Deco> decorationsFor(int track) {
    switch (track) {
    case 0:
        return kTrack0;
    case 1:
        return kTrack1;
    case 2:
    case 4:
        return kTrack2;
    case 3:
    case 24:
        return kTrack3;
    case 5:
        return kTrack5;
    case 6:
        return kTrack6;
    case 7:
        return kTrack7;
    case 8:
        return kTrack8;
    case 9:
        return kTrack9;
    case 10:
        return kTrack10;
    case 11:
        return kTrack11;
    case 12:
        return kTrack12;
    case 14:
        return kTrack14;
    case 15:
        return kTrack15;
    case 17:
        return kTrack17;
    case 18:
        return kTrack18;
    case 19:
        return kTrack19;
    case 20:
        return kTrack20;
    case 22:
        return kTrack22;
    case 23:
        return kTrack23;
    default:
        return {};
    }
}

RefPtr<VLSpriteBatchNode>& decoBatch() {
    static RefPtr<VLSpriteBatchNode> batch;
    return batch;
}

} // namespace

Sky* Sky::skyWithTextureSize(int size, Track* track, float terrainLength) {
    auto* sky = newAutoreleased<Sky>();
    return sky->initWithTextureSize(size, track, terrainLength) ? sky : nullptr;
}

Sky::Sky() = default;
Sky::~Sky() = default;

bool Sky::initWithTextureSize(int size, Track* track, float terrainLength) {
    if (!track) {
        Log::error("Sky: no track to dress");
        return false;
    }
    mTrack = track;
    mTerrainLenght = terrainLength;
    mTextureSize = GlobalSettings::sharedInstance()->isOnIpad() ? 2 * size : size;
    const CGSize window = VLDirector::sharedDirector()->winSize();
    mScreenW = static_cast<int>(window.width);
    mScreenH = static_cast<int>(window.height);
    createDecorObjects();
    return true;
}

void Sky::createDecorObjects() {
    ClearBatchNode();
    SpriteDeco::preloadTextures();
    VLSpriteBatchNode* batch =
        VLSpriteBatchNode::batchNodeWithFile(SpriteDeco::kSheetImage, kDecoBatchCapacity);
    if (!batch) {
        // The decorations are still made (as plain sprites), in a batch without a picture.
        Log::warning("Sky: the decoration sheet %s cannot be loaded", SpriteDeco::kSheetImage);
        batch = newAutoreleased<VLSpriteBatchNode>();
        if (!batch->init())
            return;
    } else if (VLTexture2D* texture = batch->texture()) {
        texture->setAliasTexParameters();
    }
    decoBatch() = batch;
    // The batch goes with the director, as the caches do, if no race lets it go first.
    VLDirector::addCachePurger(&Sky::ClearBatchNode, false);
    addChild(batch);
    const float scale = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    for (const Deco& deco : decorationsFor(mTrack ? mTrack->name() : -1)) {
        const CGPoint pos{deco.x * scale, deco.y * scale};
        SpriteDeco* sprite = deco.animated ? SpriteDeco::decoWithAnimation(deco.name, pos, deco.fixed)
                                           : SpriteDeco::decoWithFile(deco.name, pos, deco.fixed, deco.speed);
        if (!sprite)
            continue;
        if (!std::isnan(deco.rotation))
            sprite->setRotation(deco.rotation);
        batch->addChild(sprite);
    }
}

VLSpriteBatchNode* Sky::GetDecoBatchNode() {
    return decoBatch().get();
}

void Sky::ClearBatchNode() {
    RefPtr<VLSpriteBatchNode>& batch = decoBatch();
    if (batch)
        batch->removeFromParent();
    batch = nullptr;
}
