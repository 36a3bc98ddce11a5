#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"
#include "race/course/TerrainStrip.h"
#include "race/course/TileInfos.h"
#include "race/surface/CourseSurface.h"

#include <array>
#include <span>
#include <vector>

class b2Body;
class b2World;
class QVParticleCoin;
class TerrainAnimation;
class TerrainHost;
class TileWorld;
class Track;
class VLParticleBatchNode;
class VLSprite;
class VLTexture2D;

// The water of the race, seen from the side: a height field along x that repeats every lap. It answers the
// static water height for the boats, keeps the lap's outline as one static chain loop in the race's physics
// world, paints a texture of horizontal colour stripes from the course's wave orders (or wave colours), and
// draws the visible stretch as one textured triangle strip that wraps from the end of the course to its
// start as the camera moves on. Where boats hit the water the drawn strip dips and springs back (bounces);
// the height the boats use never changes.
//
// The course itself is two tile worlds of obstacles, coins and reward slots, laid end to end from the start
// line; each jumps ahead by whole laps once it lies behind the player's boat, so that two maps repeat lap
// after lap. Eaten pick-ups burst in coin particles (a pool of four in one batch shared by every terrain
// until ClearBatchNode), and emptied reward slots are refilled at random as the race goes on. Crowds of the
// race's class and a chequered start gate stand at the start line (in a licence test, gates stand at the
// test's distances instead of crowds); they show only near the player's boat and jump a lap ahead once
// passed.
//
// The arrays are fixed and the strip is rebuilt only when a key point enters or leaves the window: nothing
// is allocated per frame. Main thread only.
class Terrain : public VLNode {
public:
    static constexpr int kMaxHillKeyPoints = CourseSurface::kMaxKeyPoints;
    static constexpr int kMaxBorderVertices = 5000;
    static constexpr int kMaxHillVertices = TerrainStrip::kMaxHillVertices;
    static constexpr int kStripes = 16;
    static constexpr int kTextureSize = 256;
    static constexpr int kSimpleTextureSize = 128;
    // The visible window reaches this far beyond the screen's edges.
    static constexpr float kWindowMargin = 20;
    // The tile worlds are drawn for zooms down to this.
    static constexpr float kWorldScaleLimit = 0.42f;
    // A world jumps ahead once it lies this far behind the player's boat (phone points).
    static constexpr float kLeapfrogMargin = 400;
    static constexpr int kCoinBursts = 4;

    // Autoreleased; null when the stripe texture cannot be made. The world and the host are not owned.
    [[nodiscard]] static Terrain* terrainWithWorld(b2World* world, Track* track, TerrainHost* host);
    // The lighter course of a preview: a 128-point stripe texture, no game layer, no camera shift and no
    // coin bursts, with the track's tile worlds.
    [[nodiscard]] static Terrain* createSimpleTerrainFor(Track* track, b2World* world);

    Terrain();
    ~Terrain() override;
    // Builds the stripes, the key points, the outline, the physics body and the coin bursts; the race then
    // adds the terrain to its layer and builds the sky and the boats. False when the stripe texture cannot
    // be made.
    [[nodiscard]] bool initWithWorld(b2World* world, Track* track, TerrainHost* host);
    // What needs the race's boats: the tile worlds, then the crowds and flags.
    void finalizeCreation();

    // ---- The surface

    float getHeightAtX(float x) const { return mSurface.getHeightAtX(x); }
    float lenght() const { return mSurface.lenght(); }
    float getLenght() const { return lenght(); }

    // ---- The camera and the drawn strip

    float offsetX() const { return mOffsetX; }
    // Follows the course x: places the node, rebuilds the strip when the window has moved, and advances
    // the bounces one frame. A non-finite x is ignored with a log line.
    void setOffsetX(float x);
    // Starts a dip of the drawn surface around x; the strength is held to 20..70.
    void bounceAtX(float x, float strength);
    // Ends every bounce and starts the stretch and lap counters afresh.
    void reset();
    void draw() override;

    // ---- Construction steps

    VLSprite* generateStripesSprite(int stripes);
    VLTexture2D* generateStripesTexture(int stripes);
    // Paints the bands into the render target that is current, from y = 0 upwards.
    void renderStripes(int stripes);
    void setupShader();
    void setupShaderTexture();
    void generateHillKeyPoints();
    void generateBorderVertices();
    void createBox2DBody();
    // Moves the strip's window to what the camera shows, with a margin.
    virtual void resetHillVertices();
    void offsetForces(int shift) { mStrip.offsetForces(shift); }
    virtual void updateForces() { mStrip.updateForces(); }

    // Three random bytes with a spread of at least 150 and a sum of at least 450, over 255, alpha 1.
    static vlColor4F randomColor();

    // ---- The tile worlds

    // Loads the type's two maps (the sunset pair for a type without its own), lays them end to end from the
    // start line and sets them up for the race's game mode: no rewards in licence tests, training and
    // lone arcade races, neither rewards nor coins in the credits, random rewards otherwise.
    void createTMXWorld(int type);
    // The world whose span (both ends included) holds x, the first world first; null for none.
    TileWorld* getWorldAtX(int x) const;
    // The tile under a course point; all zeros where no world lies.
    TileInfos getTileInfoAtPoint(CGPoint point) const;
    TileInfos getTileInfoAtPoint(CGPoint point, TileWorld* forWorld) const;
    // Takes the pick-up of `info` off `world`: a reward's slot is listed for refilling, the next coin burst
    // shows it in `colour` when `show` is set, the cell is cleared and the race counts a coin. A record
    // without a tile (flag 0) is nothing to eat.
    void eatCoinsAt(const TileInfos& info, bool show, vlColor4F colour, TileWorld* world);
    // Rewards are denied to the player (markers shown) or not, on both worlds.
    void changeRewardsTo(bool denied);
    // Once a frame: the reward refill, then the leapfrog of the worlds past the player's boat. The second
    // argument plays no part.
    void updateWorld(float dt, float second);
    // With a chance of dt / 11, refills one emptied reward slot of either world with a random reward.
    void manageEmptyRewards(float dt);
    // Four stopped coin bursts in the shared batch, which this terrain then shows.
    void setupParticleSystem();
    // Lets the shared coin batch go; the next terrain makes a new one.
    static void ClearBatchNode();
    static VLParticleBatchNode* coinBatchNode();

    // ---- Crowds and flags

    // By the race settings' game mode: none in the credits; two crowds of the event's class (class C without
    // an event) except in licence tests; the start gate (a waving flag between two poles) except in the
    // credits; in a licence test a gate at the test's final distance and one at its minimal distance when it
    // has one. All of them in the shared batch of the terrain animations, behind the water.
    void createTerrainAnimations();
    // Hides and shows the crowds and the start gate around the followed x; the licence gates stay.
    void adjustAnimationsVisibility(CGPoint followed);
    // The crowd animation and its height (phone points) for an event category; any other takes category 2's.
    static const char* crowdAnimationForCategory(int category);
    static float crowdHeightForCategory(int category);
    // The crowds, then the gates' flags and poles in the order they are made; absent ones are null.
    TerrainAnimation* crowd() const { return mCrowd.get(); }
    TerrainAnimation* crowd2() const { return mCrowd2.get(); }
    TerrainAnimation* flagAnim() const { return mFlagAnim.get(); }
    TerrainAnimation* flagAnim2() const { return mFlagAnim2.get(); }
    TerrainAnimation* flagAnim3() const { return mFlagAnim3.get(); }
    TerrainAnimation* flagPole(int i) const;

    // ---- What the race, the viewer and the tests read

    Track* track() const { return mTrack.get(); }
    TerrainHost* gameLayer() const { return mGameLayerRef; }
    b2Body* body() const { return mBody; }
    VLSprite* stripes() const { return mStripes.get(); }
    const CourseSurface& surface() const { return mSurface; }
    const TerrainStrip& strip() const { return mStrip; }
    std::span<const CourseSurface::Point> hillKeyPoints() const { return mSurface.keyPoints(); }
    std::span<const CourseSurface::Point> borderVertices() const {
        return {mBorderVertices.data(), std::size_t(mNbBorderVertices)};
    }
    float cameraShiftX() const { return mCameraShiftX; }
    int textureSize() const { return mTextureSize; }
    int effectiveSegmentWidth() const { return mEffectiveSegmentWidth; }
    int screenW() const { return mScreenW; }
    int screenH() const { return mScreenH; }
    bool isOnTablet() const { return mTablet; }
    TileWorld* tileWorld() const { return mTileWorld.get(); }
    TileWorld* tileWorld2() const { return mTileWorld2.get(); }
    const std::vector<RefPtr<QVParticleCoin>>& partSysList() const { return mPartSysList; }
    int currentPartSysIdx() const { return mCurrentPartSysIdx; }

private:
    bool initSurface(b2World* world, Track* track, TerrainHost* host, int textureSize);
    void placeNode();

    RefPtr<Track> mTrack;
    RefPtr<VLSprite> mStripes;
    // The key points and the height field.
    CourseSurface mSurface;
    // The drawn stretch: its key-point indices and laps, its vertices and texture coordinates, the bounces.
    TerrainStrip mStrip;
    std::array<CourseSurface::Point, kMaxBorderVertices> mBorderVertices{};
    int mNbBorderVertices = 0;
    float mOffsetX = 0;
    b2World* mWorld = nullptr;
    // Belongs to the world and goes with it.
    b2Body* mBody = nullptr;
    int mScreenW = 0;
    int mScreenH = 0;
    int mTextureSize = kTextureSize;
    float mCameraShiftX = 0;
    int mEffectiveSegmentWidth = 12;
    bool mHasSetOffsetX = false;
    bool mTablet = false;
    TerrainHost* mGameLayerRef = nullptr;
    // Children of this node, kept here as well.
    RefPtr<TileWorld> mTileWorld;
    RefPtr<TileWorld> mTileWorld2;
    std::vector<RefPtr<QVParticleCoin>> mPartSysList;
    int mCurrentPartSysIdx = 0;
    // In the shared batch of the terrain animations, kept here as well.
    RefPtr<TerrainAnimation> mCrowd, mCrowd2;
    RefPtr<TerrainAnimation> mFlagAnim, mFlagPole, mFlagPole2;
    RefPtr<TerrainAnimation> mFlagAnim2, mFlagPole3, mFlagPole4;
    RefPtr<TerrainAnimation> mFlagAnim3, mFlagPole5, mFlagPole6;
};
