#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"
#include "race/actors/GameObject.h"

#include <string>
#include <string_view>
#include <vector>

class RaceLayer;
class VLAction;
class VLAnimate;
class VLFiniteTimeAction;
class VLNode;
class VLSequence;
class VLSprite;
class VLSpriteBatchNode;

// One shot in flight. Shots are recycled: a pool of projectiles is made with the race's shots' batch, a gun
// takes one for every bullet and the race layer hands it back when it removes it. Every projectile sprite of
// a race, the rail trails and the boats' hit and explosion effects are drawn through that one batch node of
// one texture, made in the race's course and let go when the race scene is torn down.
//
// The projectile type (1 to 16) chooses the look, the hit width, the motion and the end of a shot. A shot
// is a race object of its own (drawing nothing) whose sprite lives in the batch; the race layer updates it,
// tests it against the boats and steers the homing types. Lengths and speeds are phone values, doubled on a
// tablet.
class Projectile : public GameObject {
public:
    // The batch starts with room for this many sprites and grows when more are drawn at once.
    static constexpr unsigned kBatchCapacity = 200;
    static constexpr int kPoolSize = 200;
    static constexpr int kTypeCount = 16;
    // Types the motions and the boats tell apart.
    static constexpr int kGrenade = 3, kStunner = 4, kLaser = 5, kRocket = 7, kMine = 8, kRail = 9,
                         kTorpedo = 10, kBoomerang = 11, kTomahawk = 12, kGatling = 15;
    // The square an exploding shot hits, the same on a tablet.
    static constexpr float kExplosionBox = 60;
    static constexpr float kRailTrailInterval = 0.1f;

    // ---- The shared batch and the pool

    // Makes the shared batch in the course (`baseNode`) once per race, loading the boats' atlas and the
    // shots' animations first; a batch left in another node (an earlier course) moves into this one. Then
    // makes the pool.
    static void PreloadWithBaseNode(VLNode* baseNode, RaceLayer* layer);
    // The shared batch; null before the race made it or when the atlas cannot be loaded.
    static VLSpriteBatchNode* GetBatchNode();
    // Lets the batch go, and the pool with it: the pool's sprites belong to the batch's texture, which
    // goes with the race. The next race makes new ones.
    static void CleanBatchNode();
    // Fills the pool with kPoolSize projectiles when there is none.
    static void CreateProjectileCache();
    // The last projectile of the pool, taken out of it; null when the pool is empty or absent.
    static Projectile* PopProjectileFromCache();
    // False when the projectile is already in the pool, or there is no pool (the race is gone).
    static bool InsertProjectileToCache(Projectile* projectile);
    // How many projectiles wait in the pool.
    static int cachedProjectileCount();
    // Registers the shots' named animations once; frames missing from the atlas leave theirs out.
    static void loadAnimations();

    // ---- What a type is

    // Whether a type is one of the table's 1 to 16.
    static bool isKnownType(int type) { return type >= 1 && type <= kTypeCount; }
    // The hit width of a type: the area a hit destroys on a boat; 4 outside the table.
    static int widthForType(int type);
    // Shots that explode on a boat: grenades, rockets, mines and torpedoes.
    static bool isExplosiveType(int type);
    // The looping animation of a type at a damage to do; empty outside the table.
    static std::string_view animationNameForType(int type, int damageToDo);
    // The explosion of an explosive type by its base damage; empty for the others.
    static std::string_view explosionNameForType(int type, float baseDamage);

    // ---- One shot

    Projectile();
    ~Projectile() override;
    // Out of play, with its sprite made and no owner; only the pool makes projectiles.
    [[nodiscard]] bool init();

    // Puts the shot in play: taken from the owner at `position` flying at `trajectory` (points per second)
    // for `lifetime` seconds with trunc(baseDamage x bonus) to do. A type outside 1 to 16 is refused before
    // anything is touched: false, and the projectile goes straight back to the pool.
    bool spawnWithType(int type, CGPoint position, CGPoint trajectory, RaceLayer* layer, GameObject* owner,
                       float lifetime, float baseDamage, float damageBonus);
    // Flight, once a frame.
    void update(float dt) override;
    // The sprite's size around its position, or the explosion's square while it explodes.
    CGRect getTouchBox() const override;
    // Nothing once it has hit or while it explodes; else the explosion plays, then the shot is spent.
    void launchExplosion();
    void explosionDone() { mIsIncapacited = true; }
    void hasHit() { mHasHit = true; }
    bool getHit() const { return mHasHit; }
    void markAsInactive() { mIsIncapacited = true; }
    void setTargetDirection(CGPoint direction) { mTargetDirection = direction; }
    int getType() const { return mProjType; }
    // Picks the type's looping animation; false outside 1 to 16.
    bool getAnimationForType(int type);
    // Back into the pool, every flag cleared.
    void despawnObject() override;
    void disableStuffWhenOutOfScreen() override;
    void enableStuffWhenOutOfScreen() override;
    // A rail trail's wave where the shot is (scheduled every kRailTrailInterval).
    void spawnEffect(float dt);

    bool isDisabled() const { return mIsDisabled; }
    bool hasDisablingFailed() const { return mHasDisablingFailed; }
    void setMIsDisabled(bool disabled) { mIsDisabled = disabled; }
    void setMHasDisablingFailed(bool failed) { mHasDisablingFailed = failed; }
    int damageToDo() const { return mDamageToDo; }
    void setDamageToDo(int damage) { mDamageToDo = damage; }
    float damageBonus() const { return mDamageBonus; }
    int width() const { return mWidth; }
    GameObject* owner() const { return mOwner.get(); }
    VLSprite* sprite() const { return mProjSprite.get(); }
    CGPoint trajectory() const { return mTrajectory; }
    CGPoint targetDirection() const { return mTargetDirection; }
    float lifeTime() const { return mLifeTime; }
    bool isExploading() const { return mIsExploading; }
    float spawnRate() const { return mSpawnRate; }

private:
    // The motion of the type for one update.
    void steer(float dt);
    // The explosion of this shot's type, made once per explosion name and kept for later shots.
    void prepareExplosion(float baseDamage);

    int mDamageToDo = 0;
    int mWidth = 4;
    float mDamageBonus = 1;
    CGPoint mTrajectory;
    CGPoint mTrajectoryBuffer;
    CGPoint mTargetDirection{1, 1};
    int mProjType = 0;
    float mLifeTime = 0;
    float mLifeTimeBuffer = 0;
    bool mIsExploading = false;
    bool mHasHit = false;
    // The target's countermeasure succeeded (homing turns away, a mine does nothing), or failed once.
    bool mIsDisabled = false;
    bool mHasDisablingFailed = false;
    // A pooled shot is fired by guns of every kind: it keeps one look and one explosion, made with it, and
    // points them at the animation of each new kind, so that firing makes no actions mid-race.
    RefPtr<VLAnimate> mExplosionPlay;
    RefPtr<VLFiniteTimeAction> mExplosionDone;
    RefPtr<VLSequence> mExplosionAction;
    std::string_view mExplosionName;
    bool mExplosionReady = false;
    RefPtr<VLSprite> mProjSprite;
    RefPtr<VLAnimate> mProjAnimate;
    RefPtr<VLAction> mProjAnim;
    std::string_view mProjAnimName;
    bool mHasLook = false;
    WeakRef<GameObject> mOwner;
    float mSpawnRate = -1;
    bool mTrailScheduled = false;
    float mDevice = 1;
};
