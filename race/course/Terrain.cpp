/*
 * Builds and draws the water of a course and what stands along it: two tile worlds with coins and
 * rewards, coin bursts, crowds and flag gates. initSurface paints the stripe texture, then derives
 * the key points, the outline and the physics chain, each from the one before. A race terrain gets
 * its tile worlds and animations later, from finalizeCreation, while a simple one gets its worlds
 * at once and no animations. setOffsetX then moves the node and refreshes the visible strip that
 * draw sends out, and updateWorld keeps the tile worlds ahead of the hero. The batches for bursts
 * and animations are shared between terrains, so each terrain takes its own sprites out when it
 * goes.
 */
#include "race/course/Terrain.h"

#include "app/settings/GlobalSettings.h"
#include "career/EventBundle.h"
#include "career/License.h"
#include "career/ProfileSettings.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/Box2DHelper.h"
#include "race/course/ColorBandPainter.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/QVParticleCoin.h"
#include "race/course/TerrainAnimation.h"
#include "race/course/TerrainHost.h"
#include "race/course/TileCollisionInfos.h"
#include "race/course/TileWorld.h"
#include "race/course/Track.h"

#include <algorithm>
#include <array>
#include <box2d/box2d.h>
#include <cmath>
#include <vector>

using platform::Log;
using Point = CourseSurface::Point;

namespace {

// More bands than that would be thinner than a pixel of the texture.
constexpr int kMaxBands = 1024;

// One batch serves all terrains, made by the first one that needs it. This reference keeps it
// alive between races until ClearBatchNode drops it.
RefPtr<VLParticleBatchNode>& coinBatch() {
    static RefPtr<VLParticleBatchNode> batch;
    return batch;
}

} // namespace

Terrain::Terrain() = default;

// A burst is removed only if the current shared batch is its parent. setupParticleSystem may have
// replaced the batch since, and the bursts of the former one are not children of the new one.
Terrain::~Terrain() {
    // The shared batch outlives this terrain; its bursts leave with it.
    if (VLParticleBatchNode* batch = coinBatch().get())
        for (const RefPtr<QVParticleCoin>& burst : mPartSysList)
            if (burst->parent() == batch)
                batch->removeChild(burst.get(), true);
    // So do the crowds and flags from the shared batch of the terrain animations.
    for (TerrainAnimation* sprite :
         {mCrowd.get(), mCrowd2.get(), mFlagAnim.get(), mFlagPole.get(), mFlagPole2.get(), mFlagAnim2.get(),
          mFlagPole3.get(), mFlagPole4.get(), mFlagAnim3.get(), mFlagPole5.get(), mFlagPole6.get()})
        if (sprite)
            sprite->removeFromParent();
}

Terrain* Terrain::terrainWithWorld(b2World* world, Track* track, TerrainHost* host) {
    auto* terrain = newAutoreleased<Terrain>();
    return terrain->initWithWorld(world, track, host) ? terrain : nullptr;
}

// A terrain without a host: no coin bursts, crowds or gates, and updateWorld only refills rewards.
// With a camera shift of 0, the course point at the offset lies on the screen's left edge.
Terrain* Terrain::createSimpleTerrainFor(Track* track, b2World* world) {
    auto* terrain = newAutoreleased<Terrain>();
    if (!terrain->initSurface(world, track, nullptr, kSimpleTextureSize))
        return nullptr;
    terrain->mCameraShiftX = 0;
    terrain->createTMXWorld(track->name());
    return terrain;
}

bool Terrain::initWithWorld(b2World* world, Track* track, TerrainHost* host) {
    if (!initSurface(world, track, host, kTextureSize))
        return false;
    // The course point at the offset is shown a quarter of the way across the screen, which leaves
    // three quarters for what lies ahead. On a screen 1024 wide the shift is 256.
    mCameraShiftX = static_cast<float>(mScreenW / 4);
    setupParticleSystem();
    return true;
}

void Terrain::finalizeCreation() {
    createTMXWorld(mTrack->name());
    createTerrainAnimations();
}

// The order matters: the screen size, tablet flag, surface and texture size are read by the steps
// below them. A false return leaves the terrain without surface or body, and the factories then
// return null.
bool Terrain::initSurface(b2World* world, Track* track, TerrainHost* host, int textureSize) {
    if (!track) {
        Log::error("Terrain: no track to build the water of");
        return false;
    }
    mGameLayerRef = host;
    mTrack = track;
    mWorld = world;
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mScreenW = static_cast<int>(screen.width);
    mScreenH = static_cast<int>(screen.height);
    mTablet = GlobalSettings::sharedInstance()->isOnIpad();
    mSurface = CourseSurface(mTablet);
    mEffectiveSegmentWidth = mSurface.subSegmentWidth();
    mTextureSize = textureSize;
    mStripes = generateStripesSprite(kStripes);
    if (!mStripes) {
        Log::error("Terrain: the stripe texture of track %d cannot be made", track->getName());
        return false;
    }
    // Each of these three steps reads the result of the one before: key points, then the outline
    // along them, then the chain made from the outline.
    generateHillKeyPoints();
    generateBorderVertices();
    createBox2DBody();
    return true;
}

// ---- Stripes

void Terrain::setupShader() {
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionColor));
}

void Terrain::setupShaderTexture() {
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture));
}

// The node's own shader program is used twice. The position and colour program paints the bands
// into the texture; afterwards the position and texture program has to be in place, because draw()
// uses whatever program the node holds.
VLSprite* Terrain::generateStripesSprite(int stripes) {
    setupShader();
    VLTexture2D* texture = generateStripesTexture(stripes);
    if (!texture)
        return nullptr;
    VLSprite* sprite = VLSprite::spriteWithTexture(texture);
    if (!sprite)
        return nullptr;
    // Repeated along the course, clamped down into the deep.
    texture->setTexParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE);
    setupShaderTexture();
    return sprite;
}

VLTexture2D* Terrain::generateStripesTexture(int stripes) {
    VLRenderTexture* target = VLRenderTexture::renderTextureWithWidth(mTextureSize, mTextureSize);
    if (!target)
        return nullptr;
    // Between begin and end, drawing goes into the texture instead of the screen, so the two calls
    // must stay paired around renderStripes.
    target->begin();
    renderStripes(stripes);
    target->end();
    return target->texture();
}

void Terrain::renderStripes(int stripes) {
    VLGLProgram* program = shaderProgram();
    if (!program || !mTrack)
        return;
    // Widths are given in phone points; a tablet doubles them.
    const float doubling = mTablet ? 2.0f : 1.0f;
    const auto size = static_cast<float>(mTextureSize);
    std::vector<vlVertex2F> vertices;
    std::vector<vlColor4F> colors;
    float y = 0;
    // One band: the full texture width, `height` points up from the last one, in one colour. Bands past the
    // top of the texture would not show.
    auto band = [&](float height, vlColor4F color) {
        // The test looks at where a band starts, so the last one may stick out over the top. The
        // count also limits the vertices when widths are 0 and y never grows.
        if (y >= size || vertices.size() >= std::size_t(kMaxBands) * 4)
            return false;
        // Bottom left, bottom right, top left, top right: the order in which a triangle strip of
        // four vertices fills a rectangle.
        vertices.insert(vertices.end(), {{0, y}, {size, y}, {0, y + height}, {size, y + height}});
        colors.insert(colors.end(), 4, color);
        y += height;
        return true;
    };
    const Track& track = *mTrack;
    if (track.getTotalWaveLines() >= 1) {
        // Turns false as soon as a band is refused, which ends both loops.
        bool room = true;
        for (int order = 0; order < track.getWaveOrdersNumber() && room; ++order)
            for (int line = 0; line < track.getWaveOrderLines(order) && room; ++line) {
                // Line n of an order is its width plus n times its increase, in thirds of a point.
                // Width 9 with increase 3 gives 9, 12, 15, so bands 3, 4 and 5 points high on a
                // phone and 6, 8 and 10 on a tablet.
                const auto width =
                    static_cast<float>(track.getWaveOrderWidth(order)) +
                    static_cast<float>(track.getWaveOrderIncrease(order)) * static_cast<float>(line);
                room = band(width * doubling / 3, track.getWaveOrderColor(order, line));
            }
    } else {
        for (int i = 0; i < stripes; ++i) {
            // Without wave orders the bands thicken downwards through the index: 0.5, 1, 2, 3
            // points and so on, doubled on a tablet. The first is set apart because the formula
            // would give it height 0.
            const float height = i == 0 ? 3.0f / 6 : 6.0f * static_cast<float>(i) / 6;
            if (!band(height * doubling, track.getWaveColor(i)))
                break;
        }
    }
    ColorBandPainter::paint(program, vertices, colors, GL_TRIANGLE_STRIP, 4);
}

// ---- Surface and outline

void Terrain::generateHillKeyPoints() {
    // The strip is attached after the key points exist. It is given a pointer to this terrain's
    // own surface, from which it is later asked for vertices.
    mSurface.generateHillKeyPoints(mTrack->data(), mScreenW);
    mStrip.attach(&mSurface, mTextureSize);
}

void Terrain::generateBorderVertices() {
    mNbBorderVertices = mSurface.generateBorderVertices(mBorderVertices);
}

// Turns the outline into a closed chain in metres: along the surface, down to y 0 at the far end
// and back under the start. Without a physics world the water can still be drawn, but nothing can
// touch it.
void Terrain::createBox2DBody() {
    if (!mWorld) {
        Log::warning("Terrain: no physics world; the water of track %d has no body", mTrack->getName());
        return;
    }
    // Below two points there is no line to close, and with none the index of the last point would
    // be -1.
    if (mNbBorderVertices < 2)
        return;
    const float scale = Box2DHelper::metersPerZozaz();
    std::vector<b2Vec2> loop;
    loop.reserve(std::size_t(mNbBorderVertices) + 2);
    // Every key point stands twice in the outline (the end of one segment starts the next), and the chain
    // refuses neighbours closer than the linear slop: such a neighbour adds no edge and is left out.
    auto add = [&](Point p) {
        const b2Vec2 v(p.x * scale, p.y * scale);
        if (loop.empty() || b2DistanceSquared(loop.back(), v) > b2_linearSlop * b2_linearSlop)
            loop.push_back(v);
    };
    for (int i = 0; i < mNbBorderVertices; ++i)
        add(mBorderVertices[std::size_t(i)]);
    // Two corners at y 0 close the shape. An outline from (0, 100) to (5000, 120) gains (5000, 0)
    // and (0, 0), making a loop of four points before scaling.
    add({mBorderVertices[std::size_t(mNbBorderVertices - 1)].x, 0});
    add({mBorderVertices[0].x, 0});
    // CreateLoop joins the last point to the first by itself, so an end point lying on the start
    // would make an edge without length. This happens when the outline starts at y 0.
    while (loop.size() > 1 && b2DistanceSquared(loop.back(), loop.front()) <= b2_linearSlop * b2_linearSlop)
        loop.pop_back();
    // Box2D needs at least three points for a loop.
    if (loop.size() < 3) {
        Log::warning("Terrain: the outline of track %d has fewer than 3 points; no body", mTrack->getName());
        return;
    }
    // A default body definition is static: the water's body is not moved by forces or hits.
    const b2BodyDef definition;
    mBody = mWorld->CreateBody(&definition);
    b2ChainShape chain;
    chain.CreateLoop(loop.data(), static_cast<int32>(loop.size()));
    b2FixtureDef fixture;
    fixture.shape = &chain;
    fixture.density = 0;
    // CreateFixture copies the shape, so the chain may go out of scope here.
    mBody->CreateFixture(&fixture);
}

// ---- Camera and strip

void Terrain::placeNode() {
    // A course point p appears at shift + (p - offset) * scale. With shift 256, offset 1000 and
    // scale 0.5 the node goes to -244, and course x 1000 lands on -244 + 500 = 256. Zooming
    // therefore leaves the followed point where it is.
    setPosition({mCameraShiftX - mOffsetX * scale(), 0});
}

void Terrain::setOffsetX(float x) {
    // A NaN or infinity would spread into the node's position and the strip's window.
    if (!std::isfinite(x)) {
        Log::warning("Terrain: camera x %f ignored", static_cast<double>(x));
        return;
    }
    // An unchanged offset keeps the strip and only places the node again. The flag makes the first
    // call build the strip even if x equals the initial offset. updateForces runs either way, so
    // the water is not left out while the camera rests.
    if (x == mOffsetX && mHasSetOffsetX) {
        placeNode();
    } else {
        mHasSetOffsetX = true;
        mOffsetX = x;
        placeNode();
        resetHillVertices();
    }
    updateForces();
}

void Terrain::resetHillVertices() {
    const float scale = this->scale();
    // The screen's edges, turned back into course units and widened by a margin. With width 1024,
    // shift 256, offset 1000 and scale 0.5 the window is 488 to 2536 before the margin; a smaller
    // scale shows more of the course. The scale must be above 0.
    const float left = mOffsetX - mCameraShiftX / scale - kWindowMargin;
    const float right = mOffsetX + (static_cast<float>(mScreenW) - mCameraShiftX) / scale + kWindowMargin;
    mStrip.resetHillVertices(left, right);
}

void Terrain::bounceAtX(float x, float strength) {
    // Checked before the strip sees them, since one NaN would pass into its wave calculations.
    if (!std::isfinite(x) || !std::isfinite(strength)) {
        Log::warning("Terrain: bounce at %f of strength %f ignored", static_cast<double>(x),
                     static_cast<double>(strength));
        return;
    }
    mStrip.bounceAtX(x, strength);
}

void Terrain::reset() {
    mStrip.reset();
}

// Draws colours until one is both vivid and bright: at least 150 between its strongest and weakest
// channel, and a sum of at least 450. (250, 180, 60) passes with 190 and 490; the grey (200, 200,
// 200) fails with a spread of 0. The number of tries has no fixed limit.
vlColor4F Terrain::randomColor() {
    for (;;) {
        const int r = platform::Random::rand() % 256;
        const int g = platform::Random::rand() % 256;
        const int b = platform::Random::rand() % 256;
        const int spread = std::max({r, g, b}) - std::min({r, g, b});
        if (spread >= 150 && r + g + b >= 450)
            return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, 1};
    }
}

// ---- Drawing

void Terrain::draw() {
    VLGLProgram* program = shaderProgram();
    const int count = mStrip.nbHillVertices();
    // A triangle strip needs three vertices, so nothing is drawn before the first setOffsetX has
    // filled the strip.
    if (count < 3 || !mStripes || !program)
        return;
    // The water is opaque: nothing behind it needs blending in.
    vlGLBlendFunc(GL_ONE, GL_ZERO);
    vlGLBindTexture2D(mStripes->texture()->name());
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    program->use();
    // The uniforms go to the program in use, so this follows use().
    program->setUniformsForBuiltins();
    // With no buffer bound, GL reads the pointers below as addresses in memory; with one bound it
    // would take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Positions and texture coordinates are separate, tightly packed arrays of two floats per
    // vertex. Both must hold at least count entries.
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, mStrip.hillVertices().data());
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, mStrip.hillTexCoords().data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    VLDirector::addDrawCalls(1);
    // Puts back blending for premultiplied alpha, which nodes drawn later would otherwise lose.
    vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// ---- Tile worlds

void Terrain::createTMXWorld(int type) {
    // The game mode decides below what happens to the rewards and coins of the new worlds.
    const int mode = ProfileSettings::sharedInstance()->currentGameSettings().gamemode;
    // The former worlds must leave the node before their slots are overwritten, or they would stay
    // its children and be drawn with the new ones.
    for (const RefPtr<TileWorld>& old : {mTileWorld, mTileWorld2})
        if (old)
            old->removeFromParent();
    const TrackTileMaps maps = TrackData::tileMapsForTrack(type);
    mTileWorld = TileWorld::worldWithTMXFile(maps.first, kWorldScaleLimit);
    mTileWorld2 = TileWorld::worldWithTMXFile(maps.second, kWorldScaleLimit);
    // The worlds of the cavern track lie behind the water.
    const int z = type == 9 ? -10 : 0;
    mTileWorld->setPosition({0, 0});
    addChild(mTileWorld.get(), z);
    // The second world begins where the first ends: if the first is 3000 wide, they start at 0 and
    // 3000.
    mTileWorld2->setPosition({mTileWorld->contentSize().width, 0});
    addChild(mTileWorld2.get(), z);
    for (TileWorld* world : {mTileWorld.get(), mTileWorld2.get()}) {
        // Arcade alone, training and licence tests keep their coins but lose the rewards, the
        // credits race loses both, and every other mode has rewards assigned.
        switch (mode) {
        case GameSettings::kArcadeAlone:
        case GameSettings::kTraining:
        case GameSettings::kLicenseTest:
            world->removeRewards();
            break;
        case GameSettings::kCreditsRace:
            world->removeRewards();
            world->removeCoins();
            break;
        default:
            world->assignRewards();
            break;
        }
    }
}

// Both edges count as inside, so on a shared edge the first world wins: with worlds at 0 and 3000,
// x 3000 belongs to the first if it is 3000 wide. Null means x lies in neither world.
TileWorld* Terrain::getWorldAtX(int x) const {
    const auto at = static_cast<float>(x);
    for (TileWorld* world : {mTileWorld.get(), mTileWorld2.get()}) {
        if (!world)
            continue;
        const float start = world->position().x;
        if (at >= start && at <= start + world->contentSize().width)
            return world;
    }
    return nullptr;
}

TileInfos Terrain::getTileInfoAtPoint(CGPoint point) const {
    return getTileInfoAtPoint(point, getWorldAtX(static_cast<int>(point.x)));
}

TileInfos Terrain::getTileInfoAtPoint(CGPoint point, TileWorld* forWorld) const {
    // Outside both worlds the answer is a default TileInfos.
    if (!forWorld)
        return {};
    const CGPoint at = forWorld->position();
    // The world looks tiles up from its own origin: course x 3200 in a world placed at 3000 is its
    // x 200.
    return forWorld->getStructTileInfosAt({point.x - at.x, point.y - at.y});
}

void Terrain::eatCoinsAt(const TileInfos& info, bool show, vlColor4F colour, TileWorld* world) {
    // Clearing "no tile" would empty the world's top-left cell and count a coin that was never there.
    if (!world || info.flag == TileCollisionInfos::kNothing)
        return;
    // The cell is noted before its tile is cleared, so that manageEmptyRewards can put a new
    // reward there later.
    if (TileCollisionInfos::isReward(info.flag))
        world->addEmptyReward(info.pt);
    if (show && !mPartSysList.empty()) {
        // The bursts take turns, so the one reused is the one started longest ago, and several
        // coins in quick succession can each show theirs.
        mCurrentPartSysIdx = (mCurrentPartSysIdx + 1) % static_cast<int>(mPartSysList.size());
        QVParticleCoin* burst = mPartSysList[std::size_t(mCurrentPartSysIdx)].get();
        // A stop may still be pending from this burst's last use; left in place, it would cut the
        // new burst short.
        burst->unschedule(&QVParticleCoin::stopBurst);
        burst->setStartColor(colour);
        burst->setEndColor(colour);
        // The burst is stopped, moved to the tile and then started afresh.
        burst->stopSystem();
        burst->setPosition(info.rect.origin);
        burst->resetSystem();
        burst->scheduleOnce(&QVParticleCoin::stopBurst, burst->duration());
    }
    // Tile 0 is the empty cell, so the same coin cannot be collected twice.
    if (FastTMXLayer* layer = world->tileLayer())
        layer->setTileGID(0, info.pt);
    // The host is told of one coin per cleared tile, whether or not a burst was shown.
    if (mGameLayerRef)
        mGameLayerRef->addCoin(1);
}

void Terrain::changeRewardsTo(bool denied) {
    for (TileWorld* world : {mTileWorld.get(), mTileWorld2.get()})
        if (world)
            world->changeRewardsTo(denied);
}

void Terrain::updateWorld(float dt, float) {
    // Comes before the host check, so rewards are refilled on a terrain without a host too.
    manageEmptyRewards(dt);
    if (!mGameLayerRef || !mTileWorld || !mTileWorld2)
        return;
    const float hero = mGameLayerRef->heroX();
    const float margin = mTablet ? 2 * kLeapfrogMargin : kLeapfrogMargin;
    const CGPoint first = mTileWorld->position();
    const float firstWidth = mTileWorld->contentSize().width;
    // A world leaves only when the hero is its whole width plus the margin past its start, so it
    // is well behind. For width 3000 and a margin of 100, the world at 0 jumps ahead by lenght()
    // once the hero passes 3100. A call moves each world once at most.
    if (first.x < hero - firstWidth - margin)
        mTileWorld->setPosition({first.x + lenght(), first.y});
    const CGPoint second = mTileWorld2->position();
    // The second world is set against the first one's end, read after the first may have moved. If
    // the first now stands at 6000 and is 3000 wide, the second goes to 9000 and no gap opens
    // between them.
    if (second.x < hero - mTileWorld2->contentSize().width - margin)
        mTileWorld2->setPosition({mTileWorld->position().x + firstWidth, second.y});
}

void Terrain::manageEmptyRewards(float dt) {
    const int c1 = mTileWorld ? mTileWorld->getEmptyRewardCount() : 0;
    const int c2 = mTileWorld2 ? mTileWorld2->getEmptyRewardCount() : 0;
    // Besides saving work, this keeps the remainder below from dividing by 0.
    if (c1 + c2 < 1)
        return;
    // The chance grows with dt, so the pace hardly depends on the frame rate: about one refill in
    // 11 s. At dt 1/60 the limit is 10000 / 660, roughly 15.2, so the draws 0 to 15 out of 10000
    // go on.
    if (static_cast<float>(platform::Random::rand() % 10000) >= dt * 10000 / 11)
        return;
    // One draw over the empty cells of both worlds gives each the same chance. With 3 in the first
    // and 2 in the second, k = 4 means index 1 of the second world.
    const int k = platform::Random::rand() % (c1 + c2);
    TileWorld* world = k < c1 ? mTileWorld.get() : mTileWorld2.get();
    world->setRewardAt(k < c1 ? k : k - c1, TileWorld::getRandomReward());
}

// Fills the burst list and hangs the shared batch on this terrain. Low effects cut both the
// particles per burst and the batch's starting capacity. A burst that cannot be made is skipped,
// so the list may be shorter than kCoinBursts; eatCoinsAt goes by its actual size.
void Terrain::setupParticleSystem() {
    const bool low = GlobalSettings::sharedInstance()->lowEffects();
    const unsigned particles = low ? 20 : 30;
    mPartSysList.clear();
    RefPtr<VLParticleBatchNode>& batch = coinBatch();
    for (int i = 0; i < kCoinBursts; ++i) {
        QVParticleCoin* burst = QVParticleCoin::particleWithTotalParticles(particles);
        if (!burst)
            continue;
        // A batch draws all its children with a single texture, so bursts with another one cannot
        // join it.
        if (batch && burst->texture() && batch->texture() &&
            batch->texture()->name() != burst->texture()->name()) {
            // The bursts' square now comes from another picture (the HUD sheet was loaded since): a batch of
            // their own, the former one staying with its terrain.
            Log::info("Terrain: the coin bursts' picture changed; a new batch for them");
            batch = nullptr;
        }
        if (!batch) {
            batch = VLParticleBatchNode::batchNodeWithTexture(burst->texture(), low ? 80 : 120);
            if (!batch)
                return;
            // The batch goes with the director, as the caches do, if no race lets it go first.
            VLDirector::addCachePurger(&Terrain::ClearBatchNode, false);
        }
        batch->addChild(burst, -1);
        // A burst stays quiet until eatCoinsAt starts it.
        burst->stopSystem();
        mPartSysList.emplace_back(burst);
    }
    if (!batch)
        return;
    // A node has one parent at a time, and the batch may still hang on the previous race's
    // terrain.
    batch->removeFromParent();
    addChild(batch.get(), 0);
}

// Drops only the shared reference. A batch that is still a child of a terrain lives on with it,
// and the next setupParticleSystem makes a new one.
void Terrain::ClearBatchNode() {
    coinBatch() = nullptr;
}

VLParticleBatchNode* Terrain::coinBatchNode() {
    return coinBatch().get();
}

// ---- Crowds and flags

namespace {

struct CrowdRow {
    const char* animation;
    float height; // phone points; a tablet doubles it
};

// Category 2's row serves any category outside the table.
constexpr std::array<CrowdRow, 4> kCrowds{{
    {TerrainAnimation::kCrowdAnimation, 182},
    {TerrainAnimation::kCrowdAnimationB, 192},
    {TerrainAnimation::kCrowdAnimationA, 226},
    {TerrainAnimation::kCrowdAnimationS, 226},
}};

// The range is tested before the cast, because -1 as a size_t would be a huge index.
const CrowdRow& crowdRow(int category) {
    return category >= 0 && category < static_cast<int>(kCrowds.size()) ? kCrowds[std::size_t(category)]
                                                                        : kCrowds[2];
}

} // namespace

const char* Terrain::crowdAnimationForCategory(int category) {
    return crowdRow(category).animation;
}

float Terrain::crowdHeightForCategory(int category) {
    return crowdRow(category).height;
}

// Counts from 1. Poles 1 and 2 belong to the start gate, 3 and 4 to the licence's final distance,
// 5 and 6 to its minimal distance; in each pair the odd one stands behind the flag. Other numbers
// give null.
TerrainAnimation* Terrain::flagPole(int i) const {
    const std::array<TerrainAnimation*, 6> poles{mFlagPole.get(),  mFlagPole2.get(), mFlagPole3.get(),
                                                 mFlagPole4.get(), mFlagPole5.get(), mFlagPole6.get()};
    return i >= 1 && i <= 6 ? poles[std::size_t(i - 1)] : nullptr;
}

void Terrain::createTerrainAnimations() {
    // Made again, the former crowds and gates go first.
    for (RefPtr<TerrainAnimation>* slot :
         {&mCrowd, &mCrowd2, &mFlagAnim, &mFlagPole, &mFlagPole2, &mFlagAnim2, &mFlagPole3, &mFlagPole4,
          &mFlagAnim3, &mFlagPole5, &mFlagPole6}) {
        // These sprites are children of the shared batch, so clearing the slot alone would leave
        // them on show.
        if (*slot)
            (*slot)->removeFromParent();
        *slot = nullptr;
    }
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    // The credits race has neither crowds nor gates. The check follows the clean-up, so those of
    // an earlier call are gone as well.
    if (settings.gamemode == GameSettings::kCreditsRace)
        return;
    VLSpriteBatchNode* batch = TerrainAnimation::GetTerrainBatchNode();
    if (!batch)
        return;
    const float d = mTablet ? 2.0f : 1.0f;
    const float lap = lenght();
    const auto screenW = static_cast<float>(mScreenW);
    // The slot is written even when the sprite could not be made, and is then null; later code
    // tests each slot before using it.
    auto place = [&](RefPtr<TerrainAnimation>& slot, TerrainAnimation* sprite, int z) {
        slot = sprite;
        if (sprite)
            batch->addChild(sprite, z);
    };

    if (settings.gamemode != GameSettings::kLicenseTest) {
        // Category 0 stands when the race has no event, or its event no bundle.
        int category = 0;
        if (const Event* event = settings.event.get())
            if (const EventBundle* bundle = event->eventBundle())
                category = bundle->licenseCategory();
        const CrowdRow& row = crowdRow(category);
        const float width = 2.5f * screenW;
        place(
            mCrowd,
            TerrainAnimation::animationWithAnimation(row.animation, {300 * d, row.height * d}, width, lap, 0),
            0);
        // The second crowd stands 400 phone points after the first: 300 and 700, or 600 and 1400
        // on a tablet.
        place(
            mCrowd2,
            TerrainAnimation::animationWithAnimation(row.animation, {700 * d, row.height * d}, width, lap, 0),
            0);
        // The crowds are pixel art blown up twice: their picture stays sharp.
        if (mCrowd && mCrowd->texture())
            mCrowd->texture()->setAliasTexParameters();
        for (TerrainAnimation* crowd : {mCrowd.get(), mCrowd2.get()})
            if (crowd) {
                crowd->setScale(2);
                crowd->startAnimation();
            }
    }

    // A gate: the flag waving between a pole behind it and one in front of the water's edge.
    auto gate = [&](float x, RefPtr<TerrainAnimation>& flag, RefPtr<TerrainAnimation>& back,
                    RefPtr<TerrainAnimation>& front) {
        // x is used as it comes, and only the offsets around it are doubled on a tablet. For x 0
        // on a phone the back pole stands at 0, the flag at -20 and the front pole at -40, with z
        // 5 keeping that pole over the flag.
        const float width = 2 * screenW;
        place(flag, TerrainAnimation::animationWithFile("", {x - 20 * d, 214 * d}, width, lap, 0), 0);
        place(back,
              TerrainAnimation::animationWithFile(TerrainAnimation::kFlagPoleFrame, {x, 185 * d}, width, lap,
                                                  0),
              0);
        place(front,
              TerrainAnimation::animationWithFile(TerrainAnimation::kFlagPoleFrame, {x - 40 * d, 180 * d},
                                                  width, lap, 5),
              5);
        if (flag) {
            // The flag was made without a frame, so it gets its picture from the animation.
            flag->setAnimation(TerrainAnimation::kFlagAnimation);
            flag->startAnimation();
        }
    };
    gate(0, mFlagAnim, mFlagPole, mFlagPole2);

    if (settings.gamemode == GameSettings::kLicenseTest) {
        const License* license = mGameLayerRef ? mGameLayerRef->currentLicense() : nullptr;
        // Also the case without a host, as there is nobody to ask for the licence. The start gate
        // is already in place.
        if (!license) {
            Log::warning("Terrain: a licence test without a licence; no gates at its distances");
        } else {
            gate(license->finalDistance(), mFlagAnim2, mFlagPole3, mFlagPole4);
            // A minimal distance of 0 or less means no third gate, and its three slots stay null.
            if (license->minimalDistance() > 0)
                gate(license->minimalDistance(), mFlagAnim3, mFlagPole5, mFlagPole6);
        }
    }
    // The batch may still belong to another terrain. At -4 it lies behind this terrain's water and
    // ordinary tile worlds, but in front of the cavern track's worlds at -10.
    batch->removeFromParent();
    addChild(batch, -4);
}

// Passes the followed x to the crowds and the start gate. The gates at the licence's distances are
// not among them.
void Terrain::adjustAnimationsVisibility(CGPoint followed) {
    for (TerrainAnimation* sprite :
         {mCrowd.get(), mCrowd2.get(), mFlagAnim.get(), mFlagPole.get(), mFlagPole2.get()})
        if (sprite)
            sprite->adjustVisibility(followed.x);
}
