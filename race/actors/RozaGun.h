#pragma once

#include "career/GunAttributes.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>

class EquipmentItem;
class GameObject;
class RaceLayer;
class Ship;
class VLAction;
class VLSpriteBatchNode;
class Weapon;

// One weapon mounted on a boat. The boat presses and releases the trigger and updates the gun every frame;
// the gun decides when a shot fires, turns its gun type into shots from the pool with their positions and
// speeds, plays the shot sounds, flashes the muzzle and kicks the cannon back, and runs the laser's beam
// with its hit test. The gun's values (damage, seconds between shots, lifetime of a shot or the beam's
// reach, ammunition) are the weapon item's with its upgrades.
//
// Gun types 0 to 21 each fire one projectile type (1 to 16) in their own pattern; the tables live with the
// gun. Lengths and speeds are phone values, doubled on a tablet.
class RozaGun : public VLSprite {
public:
    static constexpr int kGunTypeCount = 22;
    // Gun types with rules of their own.
    static constexpr int kGrenadeBlaster = 6, kLaser = 9, kBurstGun = 20, kGatlingGun = 21;
    static constexpr int kGrenadeBlasterAmmo = 12;
    static constexpr std::uint32_t kNoSound = 0xFFFFFFFF;
    static constexpr int kGatlingSound = 14, kLaserSound = 28, kNoAmmoSound = 27;
    // The laser pays one unit of ammunition per this much firing.
    static constexpr float kLaserCostPeriod = 0.1f;
    static constexpr float kNoAmmoClickDelay = 0.5f;
    static constexpr int kMaxBullets = 3;

    // What one gun type fires: its projectile type, bullets, and for each bullet its direction offset
    // (radians, added to the boat's angle) and its speed (phone points per second). Spread kinds draw a
    // fresh offset per bullet: 0 fixed, 1 A, 2 B, 3 C.
    struct GunTypeRow {
        const char* name;
        int projectileType;
        int bullets;
        float offsets[kMaxBullets];
        float speeds[kMaxBullets];
        int spread;
    };
    // The row of a gun type; null outside 0 to 21.
    static const GunTypeRow* rowForGunType(int gunType);
    // The random spreads' offset of a rand() value: (r mod 100) x S / 100 + B.
    static float spreadOffset(int spread, int r);
    // The shot sound of a projectile type: its id, the second id drawn by the low bit of rand() (-1 when
    // none) and whether it loops.
    struct ShotSound {
        int id;
        int alternative;
        bool loop;
    };
    static ShotSound shotSoundForProjectileType(int projectileType);

    // The localised name of a gun type; the localised "NO guns" (with a log line) outside 0 to 21.
    static std::string getGunNameForType(int gunType);
    // Registers the muzzle flash and the empty-gun animations once.
    static void loadAnimations();

    // Autoreleased; null without an owner.
    [[nodiscard]] static RozaGun* gunWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch);
    [[nodiscard]] static RozaGun* gunWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch,
                                                bool noCannon, CGPoint shootingOffset);

    RozaGun();
    ~RozaGun() override;
    [[nodiscard]] bool initWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch) {
        return initWithWeapon(item, owner, batch, false, CGPoint{0, 0});
    }
    // A new gun is empty: the race and the boat fill it.
    [[nodiscard]] bool initWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch,
                                      bool noCannon, CGPoint shootingOffset);

    // The weapon item's definition; null without one.
    Weapon* weaponEquipment() const;
    // The weapon's gun type; -1 without a weapon.
    int gunType() const { return mGunType; }
    // The projectile type the gun type fires; 0 outside the table.
    int projectileType() const;
    const GunAttributes& gunAttributes() const { return mGunAttributes; }

    void startShooting() { mIsShooting = true; }
    // Releases the trigger: the laser goes off and the Gatling's loop stops.
    void stopShooting();
    bool isShooting() const { return mIsShooting && hasAmmo(); }
    bool triggerHeld() const { return mIsShooting; }
    // The cadence, the bursts and the laser's upkeep, once a frame.
    void update(float dt) override;
    // One shot (always false, as the callers expect nothing of it).
    bool shoot(float dt);
    // One projectile from the pool; nothing when the pool is empty.
    void shootAtPos(CGPoint position, CGPoint trajectory, float angle, Ship* owner, float damageBonus);
    bool hasAmmo() const { return mAmmo > 0; }
    void useAmmo(float dt);
    // Adds `percentage` of a full load, up to full.
    void refillAmmo(float percentage);
    // The fill as a fraction 0 to 1; 0 for a gun that holds nothing.
    float getAmmoFillPercent() const;
    int getBulletNumber() const { return mBulletNumber; }
    void setSecondGunRef(RozaGun* gun) { mSecondGunRef = gun; }
    void recoilAnim();
    void shootAnim();
    void noAmmoAnim();
    void playSfxFor(int projectileType);
    void turnOffNoAmmoSfx() { mHasNoAmmoSfx = false; }
    // Stops the laser's and the last shot's sounds and forgets them, so that a later stop cannot reach a
    // source that has since been given to another sound.
    void turnOffSfx();
    void reset();

    // ---- The laser

    void setupLaser();
    void turnOnLaser();
    void turnOffLaser();
    // The beam drawn to `range` points.
    void adjustLaser(float range);
    void adjustLaserWidth(float dt);
    void pulseLaser(float dt);
    // The beam's hit test, thinned by a random gate to about 12 a second.
    void checkLaserCollision(float dt);
    void laserMouthDone();

    // ---- State

    int ammo() const { return mAmmo; }
    int ammoMax() const { return mAmmoMax; }
    void setAmmo(int ammo) { mAmmo = ammo; }
    float shootDelay() const { return mShootDelay; }
    int ammoCountSeq() const { return mAmmoCountSeq; }
    float laserTimeBuffer() const { return mLaserTimeBuffer; }
    bool isLaserOn() const { return mIsLaserOn; }
    bool isLaserAtFullWidth() const { return mIsLaserAtFullWidth; }
    float maxLaserRange() const { return mMaxLaserRange; }
    float currentMaxLaserRange() const { return mCurrentMaxLaserRange; }
    VLSprite* laser() const { return mLaser.get(); }
    VLSprite* laserMouth() const { return mLaserMouth.get(); }
    VLSprite* cannon() const { return mRozaSprite.get(); }
    int lastSfxId() const { return mLastSfxId; }
    std::uint32_t lastSfx() const { return mLastSfx; }
    std::uint32_t currentLaserSound() const { return mCurrentLaserALuint; }
    Ship* owner() const { return mOwnerRef.get(); }
    EquipmentItem* weaponItem() const { return mWeaponItem.get(); }

protected:
    // The sound catalogue's plays and stops; a handle, or kNoSound without a catalogue.
    virtual std::uint32_t playSound(int soundId, bool loop);
    virtual void stopSound(std::uint32_t handle);

private:
    bool isOwnerStunned() const;
    bool ownerIsHero() const;

    WeakRef<Ship> mOwnerRef;
    WeakRef<RaceLayer> mGameRef;
    RefPtr<VLSprite> mRozaSprite;
    RefPtr<VLAction> mLaserMouthActionOn;
    RefPtr<VLAction> mLaserMouthActionOff;
    WeakRef<VLSpriteBatchNode> mRefBatchNode;
    RefPtr<EquipmentItem> mWeaponItem;
    GunAttributes mGunAttributes;
    int mGunType = -1;
    int mBulletNumber = 1;
    int mAmmo = 0;
    int mAmmoMax = 0;
    float mLaserTimeBuffer = 0;
    float mShootDelay = 0;
    float mNoAmmoSfxDelay = 0;
    bool mIsShooting = false;
    std::uint32_t mCurrentLaserALuint = kNoSound;
    bool mIsLaserOn = false;
    bool mIsLaserAtFullWidth = false;
    bool mIsLaserExpanding = false;
    RefPtr<VLSprite> mLaser;
    RefPtr<VLSprite> mLaserMouth;
    float mMaxLaserRange = 0;
    float mCurrentMaxLaserRange = -1;
    int mAmmoCountSeq = 1;
    bool mHasNoAmmoSfx = true;
    RefPtr<VLSprite> mShootEffectContainer;
    RefPtr<VLAction> mShootAnim;
    RefPtr<VLAction> mEmptyAnim;
    CGPoint mShootingOffset;
    RefPtr<VLAction> mRecoilAnim;
    WeakRef<RozaGun> mSecondGunRef;
    int mLastSfxId = -1;
    std::uint32_t mLastSfx = kNoSound;
    float mDevice = 1;
};
