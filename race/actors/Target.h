#pragma once

#include "platform/core/RefPtr.h"
#include "race/actors/GameObject.h"

class TargetStats;
class ZozazTmxObject;

// A destructible pixel target on the course: what the licence target tests and the credits shoot. Shots
// carve pixels out of it, each pixel taken off absorbing one point of the shot's damage (a shot with damage
// left flies on); a beam destroys it at once; it explodes, once, when fewer than its hit-point fraction of
// its pixels remain. A fraction of 0 never explodes from shots.
class Target : public GameObject {
public:
    // The sound of its explosion.
    static constexpr int kExplosionSound = 7;

    // Autoreleased; null (with a log line) when the stats' map cannot be built.
    [[nodiscard]] static Target* targetWith(TargetStats* stats);
    [[nodiscard]] bool initWith(TargetStats* stats);

    CGRect getTouchBox() const override;
    void handleReceivedCollision(GameObject* object) override;
    void handleLaserCollision(CGRect laser, RozaGun* gun, GameObject* shooter) override;
    float disablingChance() const override { return mDisablingChance; }
    void explosion();
    void update(float) override {}

    TargetStats* stats() const { return mStats.get(); }
    ZozazTmxObject* target() const { return mTarget.get(); }
    bool isDead() const { return mIsDead; }
    float hp() const { return mHp; }

private:
    // Explodes when too few pixels remain.
    void checkHp();

    RefPtr<ZozazTmxObject> mTarget;
    RefPtr<TargetStats> mStats;
    bool mIsDead = false;
    float mDisablingChance = 0;
    float mHp = 0;
};
