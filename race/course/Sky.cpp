/*
 * Builds and moves what lies behind the race: a banded gradient painted once into a texture, the
 * decorations of the track, two background tile worlds that leapfrog each other, and on the storm
 * track lightning. initWithTextureSize makes them in that order. For each new view setOffsetX has
 * to come before setScale, which places the decorations and tile worlds from the stored offset.
 * Lightning passes between threads: update queues a job that computes bolt points, the ready flag
 * hands them back, and flash turns them into sprites on the main thread. The decoration batch is
 * static, shared by all skies.
 */
#include "race/course/Sky.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLEasePolynomial.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/ColorBandPainter.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/SpriteDeco.h"
#include "race/course/TileWorld.h"
#include "race/course/Track.h"
#include "race/surface/TrackData.h"

#include <algorithm>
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
    // Points moved to the left per unit of scroll offset, before scaling: at speed 2 an offset of
    // 100 shifts a scrolling decoration by 200.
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
    // The key is a look from TrackData, not the track's own name, and createDecorObjects passes -1
    // for no track, which ends in the default and an empty span. The arrays are static, so the
    // returned span stays valid.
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

// The background worlds of a track: its maps, their parallax factor and their height (phone points).
struct BackWorlds {
    int track;
    const char* first;
    const char* second;
    float speedFactor;
    float y;
};

constexpr BackWorlds kBackWorlds[] = {
    {0, "BGmightyBeach1.tmx", "BGmightyBeach2.tmx", 4, 102},
    {1, "BGlongRiver1.tmx", "BGlongRiver2.tmx", 4, 118},
    {10, "BGMountainsView1.tmx", "BGMountainsView2.tmx", 3, 95},
    {11, "BGEmerald1.tmx", "BGEmerald2.tmx", 6, 105},
    {13, "BGCliff1.tmx", "BGCliff2.tmx", 4.3f, 110},
    {14, "BGPyramids1.tmx", "BGPyramids2.tmx", 4.3f, 120},
    {15, "BGWildWest1.tmx", "BGWildWest2.tmx", 4.3f, 126},
};

// A sprite repeating its picture both ways, standing on its bottom left corner at the origin.
VLSprite* repeatingSprite(VLTexture2D* texture, CGRect rect) {
    VLSprite* sprite = VLSprite::spriteWithTexture(texture, rect);
    if (!sprite)
        return nullptr;
    // setOffsetX slides the rectangle past the picture's edge, and the gradient's rectangle can be
    // wider than its texture, so both need GL_REPEAT. OpenGL ES 2.0 repeats power-of-two textures
    // only, unless an extension lifts that.
    texture->setTexParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition({0, 0});
    return sprite;
}

// The flash: from black up to a grey, to white, and again.
VLFiniteTimeAction* lightningAction() {
    auto tint = [](float duration, std::uint8_t level) {
        return VLEasePolynomial::actionWithAction(
            VLTintTo::actionWithDuration(duration, level, level, level));
    };
    // The four steps last 0.06 + 0.12 + 0.06 + 0.12 = 0.36 seconds and end on 255, white, which is
    // no tint at all, so the sky regains its own colours.
    return VLSequence::actions({tint(0.06f, 192), tint(0.12f, 255), tint(0.06f, 192), tint(0.12f, 255)});
}

} // namespace

Sky* Sky::skyWithTextureSize(int size, Track* track, float terrainLength) {
    auto* sky = newAutoreleased<Sky>();
    return sky->initWithTextureSize(size, track, terrainLength) ? sky : nullptr;
}

Sky::Sky() = default;

Sky::~Sky() {
    // The queue's worker finishes what it holds before it goes; its result goes with the shared work.
    mCreateThunderQueue.reset();
    for (const RefPtr<Line>& line : mCurrentThunderSprites)
        line->removeFromParent();
}

// Fails for a missing track alone; without the gradient, the decorations or the scenery the sky
// still starts. The tablet flag, texture size and screen size are set first because the steps
// below read them.
bool Sky::initWithTextureSize(int size, Track* track, float terrainLength) {
    if (!track) {
        Log::error("Sky: no track to dress");
        return false;
    }
    mTrack = track;
    mTerrainLenght = terrainLength;
    mTablet = GlobalSettings::sharedInstance()->isOnIpad();
    mTextureSize = mTablet ? 2 * size : size;
    const CGSize window = VLDirector::sharedDirector()->winSize();
    mScreenW = static_cast<int>(window.width);
    mScreenH = static_cast<int>(window.height);
    mSprite = generateProceduralSprite();
    if (mSprite) {
        // The gradient is the back of everything: nothing behind it to blend with.
        mSprite->setBlendFunc({GL_ONE, GL_ZERO});
        addChild(mSprite.get());
    } else {
        Log::error("Sky: the gradient of track %d cannot be made; the sky stays empty", track->getName());
    }
    createDecorObjects();
    createBackTileWorldFor(track->name());
    // The bolts hang from the gradient sprite, so without it, or with low effects, no queue and no
    // work exist and the lightning stays off.
    if (track->name() == kStormTrack && !GlobalSettings::sharedInstance()->lowEffects() && mSprite) {
        mCreateThunderQueue = platform::DispatchQueue::serial(kThunderQueue);
        mThunderWork = std::make_shared<ThunderWork>();
        mLightningAction = lightningAction();
        mThunderBatchNode = Line::GetThunderBatchNode();
        if (mThunderBatchNode) {
            // The batch comes from Line and may still have a parent, and a node can hang from just
            // one.
            mThunderBatchNode->removeFromParent();
            mSprite->addChild(mThunderBatchNode.get());
        }
        schedule(&Sky::update, kThunderInterval);
    }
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
    const float scale = mTablet ? 2.0f : 1.0f;
    // Decorations go by look, so tracks can share one, while createBackTileWorldFor goes by the
    // track's name. On a tablet a phone position of (300, 357) becomes (600, 714).
    for (const Deco& deco : decorationsFor(mTrack ? TrackData::lookOfTrack(mTrack->name()) : -1)) {
        const CGPoint pos{deco.x * scale, deco.y * scale};
        SpriteDeco* sprite = deco.animated ? SpriteDeco::decoWithAnimation(deco.name, pos, deco.fixed)
                                           : SpriteDeco::decoWithFile(deco.name, pos, deco.fixed, deco.speed);
        // A decoration whose frame is missing would be a blank square in the sky.
        if (!sprite || sprite->textureRect().size.width <= 0) {
            Log::warning("Sky: the decoration %s of track %d is left out", deco.name, mTrack->name());
            continue;
        }
        // NAN means that no rotation was given, and it compares unequal even to itself, so isnan
        // has to test it.
        if (!std::isnan(deco.rotation))
            sprite->setRotation(deco.rotation);
        batch->addChild(sprite);
    }
}

VLSpriteBatchNode* Sky::GetDecoBatchNode() {
    return decoBatch().get();
}

// Needs no sky, since it is also registered as a cache purger. The batch leaves its parent before
// the slot is emptied; otherwise the parent would go on drawing it while reset and setScale no
// longer found it.
void Sky::ClearBatchNode() {
    RefPtr<VLSpriteBatchNode>& batch = decoBatch();
    if (batch)
        batch->removeFromParent();
    batch = nullptr;
}

// Clearing the factor and the flag first makes each early return mean no scenery. setScale uses
// the two worlds without a null test once mHasTileBG is true, so the flag is raised after both are
// checked and stored.
void Sky::createBackTileWorldFor(int type) {
    mTileWorldSpeedFactor = 0;
    mHasTileBG = false;
    const auto* found = std::find_if(std::begin(kBackWorlds), std::end(kBackWorlds),
                                     [type](const BackWorlds& worlds) { return worlds.track == type; });
    if (found == std::end(kBackWorlds))
        return;
    const float d = mTablet ? 2.0f : 1.0f;
    RefPtr<TileWorld> first = TileWorld::worldWithTMXFile(found->first, kBackWorldScaleLimit);
    RefPtr<TileWorld> second = TileWorld::worldWithTMXFile(found->second, kBackWorldScaleLimit);
    // A map that cannot be read gives an empty world; without both the scenery would have a hole.
    for (const TileWorld* world : {first.get(), second.get()})
        if (!world->tileLayer() || world->contentSize().width <= 0) {
            Log::warning("Sky: the background map %s cannot be shown; track %d has no background scenery",
                         world->tileSet().c_str(), type);
            return;
        }
    mTileWorldBack = first;
    mTileWorldBack2 = second;
    mTileWorldSpeedFactor = found->speedFactor;
    mHasTileBG = true;
    mTileWorldYPosBackup = found->y * d;
    mBGTileX1 = -30 * d;
    addChild(first.get(), 1);
    addChild(second.get(), 1);
    // The second world starts where the first ends: with a first map 1000 wide on a phone, the
    // left edges are -30 and 970. Both are kept unscaled.
    mBGTileX2 = first->contentSize().width - 30 * d;
}

// ---- The gradient

void Sky::setupShader() {
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionColor));
}

// setupShader comes first because generateTexture reads the program from this node and gives up
// without one.
VLSprite* Sky::generateProceduralSprite() {
    setupShader();
    VLTexture2D* texture = generateTexture();
    if (!texture)
        return nullptr;
    // The rectangle takes the screen's shape: a texture of 256 on a 480 by 320 screen gives 256 *
    // 480 / 320 = 384 wide, and the part past 256 repeats.
    const auto size = static_cast<float>(mTextureSize);
    const float width =
        mScreenH > 0 ? size * static_cast<float>(mScreenW) / static_cast<float>(mScreenH) : size;
    return repeatingSprite(texture, {{0, 0}, {width, size}});
}

VLTexture2D* Sky::generateTexture() {
    VLRenderTexture* target = VLRenderTexture::renderTextureWithWidth(mTextureSize, mTextureSize);
    VLGLProgram* program = shaderProgram();
    // Tested before beginWithClear, so no early return leaves the drawing directed at the texture.
    if (!target || !program || !mTrack)
        return nullptr;
    target->beginWithClear(0, 0, 0, 1);

    const Track& track = *mTrack;
    // The lines from the top of the sky down, as the orders give them.
    struct SkyLine {
        float height;
        vlColor4F color;
    };
    std::vector<SkyLine> lines;
    float sum = 0;
    for (int order = 0; order < track.getSkyOrdersNumber(); ++order)
        for (int j = 0; j < track.getSkyOrderLines(order); ++j) {
            if (lines.size() >= std::size_t(kMaxSkyLines)) {
                Log::warning("Sky: track %d has more than %d sky lines; the rest are left out",
                             track.getName(), kMaxSkyLines);
                // The break leaves the inner loop alone; moving order past the last one ends the
                // outer loop too, so the warning comes once.
                order = track.getSkyOrdersNumber();
                break;
            }
            const float height = static_cast<float>(track.getSkyOrderWidth(order)) +
                                 static_cast<float>(track.getSkyOrderIncrease(order)) * static_cast<float>(j);
            lines.push_back({height, track.getSkyOrderColor(order, j)});
            sum += height;
        }
    if (!lines.empty()) {
        // Sky units per texture point: 1015 units make 253.75 points on a phone and 507.5 on a
        // tablet.
        const float divisor = mTablet ? 2.0f : 4.0f;
        const auto size = static_cast<float>(mTextureSize);
        std::vector<vlVertex2F> vertices;
        std::vector<vlColor4F> colors;
        vertices.reserve(lines.size() * 6);
        colors.reserve(lines.size() * 6);
        float y = 0;
        // Stacked from the bottom: the last line first, which takes up what the orders leave of 1015 units
        // (or gives up what they exceed).
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            // With lines of 100, 200 and 300 from the top, sum is 600 and the bottom one grows to
            // 300 + 1015 - 600 = 715. Had the sum been 1100, a bottom line of 300 would shrink to
            // 215. Either way the stack comes to 1015.
            const float units = line == lines.rbegin() ? line->height + kSkyUnits - sum : line->height;
            const float h = units / divisor;
            // Two triangles make a band, and their six equal colours keep it flat, with no
            // blending between neighbours.
            vertices.insert(vertices.end(),
                            {{0, y}, {size, y}, {0, y + h}, {size, y}, {0, y + h}, {size, y + h}});
            colors.insert(colors.end(), 6, line->color);
            y += h;
        }
        ColorBandPainter::paint(program, vertices, colors, GL_TRIANGLES, 0);
    }
    target->end();
    return target->texture();
}

VLSprite* Sky::generateSkyWithFile(const std::string& file) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        Log::warning("Sky: the sky picture %s cannot be read", file.c_str());
        return nullptr;
    }
    return repeatingSprite(texture, {{0, 0}, texture->contentSize()});
}

void Sky::reset() {
    VLSpriteBatchNode* batch = GetDecoBatchNode();
    // A zero length would make the loop below endless, as its step would be zero; written this way
    // the test also turns away NAN.
    if (!batch || !(mTerrainLenght > 0))
        return;
    for (const RefPtr<VLNode>& child : batch->children())
        if (auto* deco = dynamic_cast<SpriteDeco*>(child.get())) {
            CGPoint home = deco->originalPos();
            while (home.x > 0.06f * mTerrainLenght)
                home.x -= 0.12f * mTerrainLenght;
            deco->setOriginalPos(home);
        }
}

// ---- Every frame

void Sky::setOffsetX(float offsetX) {
    if (offsetX == _offsetX || !std::isfinite(offsetX))
        return;
    // Stored even without a gradient, since the decorations and the scenery read it in setScale.
    _offsetX = offsetX;
    if (!mSprite)
        return;
    CGRect rect = mSprite->textureRect();
    // The sprite is drawn at 4 * _scale, so at scale 1 an offset of 10 slides the texture by 40
    // points.
    rect.origin.x = offsetX;
    mSprite->setTextureRect(rect);
}

// Places everything for the current scale and offset, so it has to run after setOffsetX, which
// moves the gradient alone. Positions are worked out unscaled and multiplied at the end.
void Sky::setScale(float scale) {
    if (!std::isfinite(scale))
        return;
    const float wrap = mTablet ? 400.0f : 200.0f;
    // Never so small that the gradient leaves the top of the screen uncovered.
    _scale = std::max(scale, static_cast<float>(mScreenH) / (4.0f * static_cast<float>(mTextureSize)));
    // For a screen 320 high and a texture of 256, the lowest scale is 320 / 1024 = 0.3125, where
    // 256 * 4 * 0.3125 covers exactly 320.
    if (mSprite)
        mSprite->setScale(4 * _scale);
    if (VLSpriteBatchNode* batch = GetDecoBatchNode()) {
        for (const RefPtr<VLNode>& child : batch->children()) {
            auto* deco = dynamic_cast<SpriteDeco*>(child.get());
            if (!deco)
                continue;
            deco->setScale(2 * _scale);
            const CGPoint home = deco->originalPos();
            // A home of 800 at speed 2, offset 100 and scale 0.5 lands at (800 - 200) * 0.5 = 300.
            const float x = deco->isFixed() ? home.x : home.x - _offsetX * deco->mSpeed();
            deco->setPosition({x * _scale, home.y * _scale});
            // Once well past the left edge it gets a home further right by 0.12 of the terrain
            // length, which shows from the next call on.
            if (deco->position().x < -wrap)
                deco->setOriginalPos({home.x + 0.12f * mTerrainLenght, home.y});
        }
    }
    if (mHasTileBG) {
        const float y = mTileWorldYPosBackup * _scale;
        mTileWorldBack->setScale(_scale);
        mTileWorldBack2->setScale(_scale);
        mTileWorldBack->setPosition({(mBGTileX1 - _offsetX * mTileWorldSpeedFactor) * _scale, y});
        mTileWorldBack2->setPosition({(mBGTileX2 - _offsetX * mTileWorldSpeedFactor) * _scale, y});
        // A world that is wholly off to the left jumps by both widths and so lands right behind
        // the other. With two maps of 1000, the one at -30 moves to 1970, where its neighbour,
        // which began at 970, ends.
        const float span = mTileWorldBack->contentSize().width + mTileWorldBack2->contentSize().width;
        if (mTileWorldBack->position().x < -(mTileWorldBack->contentSize().width * _scale) - wrap)
            mBGTileX1 += span;
        if (mTileWorldBack2->position().x < -(mTileWorldBack2->contentSize().width * _scale) - wrap)
            mBGTileX2 += span;
    }
    if (VLSpriteBatchNode* bolts = mThunderBatchNode.get())
        bolts->setScale(_scale);
}

// ---- Thunder

bool Sky::thunderIsReadyForShow() const {
    // The acquire pairs with the worker's release: once this reads true, the bolts written before
    // it can be read in full.
    return mThunderWork && mThunderWork->ready.load(std::memory_order_acquire);
}

// Each tick acts with a chance of one in four, so strikes come irregularly. The first lucky tick
// orders a bolt, and later ones flash if it is ready; otherwise they pass.
void Sky::update(float) {
    if (!mThunderWork || platform::Random::rand() % 4 != 0)
        return;
    if (!mIsThereAThunder) {
        // Lowered before the job is queued; afterwards it could wipe out the worker's signal.
        mThunderWork->ready.store(false, std::memory_order_relaxed);
        mIsThereAThunder = true;
        if (mThunderBatchNode && mSprite && mThunderBatchNode->parent() != mSprite.get()) {
            mThunderBatchNode->removeFromParent();
            mSprite->addChild(mThunderBatchNode.get());
        }
        createThunderThread();
        return;
    }
    if (thunderIsReadyForShow())
        flash();
}

void Sky::createThunderThread() {
    // The seed comes from the shared source on this thread, so that a seeded run repeats its bolts.
    const std::uint32_t seed = platform::Random::shared().next();
    // Copies, so that the job reads nothing of the sky itself from the other thread.
    const bool tablet = mTablet;
    std::shared_ptr<ThunderWork> work = mThunderWork;
    mCreateThunderQueue->async([work, seed, tablet] {
        // The points must be complete before the flag goes up, since the main thread may read them
        // as soon as it sees it.
        work->bolts = createThunder(seed, tablet);
        work->ready.store(true, std::memory_order_release);
    });
}

// Runs on the worker with its own generator, so the same seed gives the same shape and the shared
// source is not touched there. On a phone the main bolt starts at height 320 and ends between 50
// and 100.
std::vector<Line::Bolt> Sky::createThunder(std::uint32_t seed, bool tablet) {
    platform::Random random(seed);
    const float d = tablet ? 2.0f : 1.0f;
    const CGPoint start{random.floatBetween(130, 290) * d, 320 * d};
    const CGPoint end{start.x + random.floatBetween(-80, 80) * d,
                      start.y - random.floatBetween(220, 270) * d};
    // Three or four bolts: the main one and two or three branches.
    const int bolts = static_cast<int>(random.floatBetween(3, 5));
    return Line::lightningBoltPoints(start, end, bolts - 1, random);
}

void Sky::flash() {
    if (!mSprite)
        return;
    ++mFlashes;
    // A flash still running would go on tinting against the new one, and the same action object is
    // about to run again.
    mSprite->stopAllActions();
    mSprite->setColor({0, 0, 0});
    if (mLightningAction)
        mSprite->runAction(mLightningAction.get());
    // At this scale or above the sky flashes without bolt or sound. The ready flag stays up, so
    // the same bolt waits for a later tick at a smaller scale.
    if (mSprite->scale() >= kBoltlessSpriteScale)
        return;
    // Keeps update from flashing again while this bolt is on show; mIsThereAThunder stays true, so
    // no new job starts either.
    mThunderWork->ready.store(false, std::memory_order_relaxed);
    // The sprites of the prepared shape are made here, on the main thread, the first time they show.
    if (mCurrentThunderSprites.empty())
        for (const Line::Bolt& bolt : mThunderWork->bolts)
            for (RefPtr<Line>& line : Line::linesFor(bolt, Line::kBoltThickness))
                mCurrentThunderSprites.push_back(std::move(line));
    if (mThunderBatchNode) {
        mThunderBatchNode->removeAllChildrenWithCleanup(true);
        for (const RefPtr<Line>& line : mCurrentThunderSprites) {
            mThunderBatchNode->addChild(line.get());
            line->addToBatchNode(mThunderBatchNode.get());
        }
    }
    WKLSounds::sharedInstance()->playSFXWithPitch(1.0f, 0.0f, kThunderSound, false);
    scheduleOnce(&Sky::endThunderThread, kBoltTime);
}

void Sky::endThunderThread(float) {
    // Taking the batch off hides the bolt at once; update hangs it back when it orders the next.
    if (mThunderBatchNode)
        mThunderBatchNode->removeFromParent();
    // The segments leave on this thread too: a worker never touches the tree.
    endThunder();
}

void Sky::endThunder() {
    for (const RefPtr<Line>& line : mCurrentThunderSprites)
        line->removeFromParent();
    mCurrentThunderSprites.clear();
    // The worker is done with these points: it had finished before ready was seen, and update
    // queues no new job until the flag below falls.
    if (mThunderWork)
        mThunderWork->bolts.clear();
    // Lowered last, as it lets update order the next bolt into the list just cleared.
    mIsThereAThunder = false;
}
