#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"
#include "platform/core/RefPtr.h"

class RaceLayer;
class RozaGun;

// What every object of a race shares, so that the race layer drives them alike: boats, projectiles,
// targets and replayed ghosts. The layer adds an object under its course, hides it while it is far from the
// player's boat (disableStuffWhenOutOfScreen) and shows it again when it comes back, updates it each frame,
// lets projectiles hit it, and tells it when it is removed (despawnObject). A subclass's initialiser sets the
// object type and its flags.
class GameObject : public VLNodeRGBA {
public:
    // Object types.
    static constexpr int kNone = 0;
    static constexpr int kHero = 1;
    static constexpr int kOpponent = 2;
    static constexpr int kProjectile = 3;
    static constexpr int kTarget = 4;
    static constexpr int kGhost = 5;

    // The hit box in the race layer's points; nothing by default, so that such an object is never hit.
    virtual CGRect getTouchBox() const { return CGRect{}; }
    void update(float) override {}
    // The race layer removes the object.
    virtual void despawnObject() {}
    // A projectile (or another object) hit this one.
    virtual void handleReceivedCollision(GameObject*) {}
    // A gun's beam hit this object inside `laser` (race layer points); `shooter` fired it.
    virtual void handleLaserCollision(CGRect, RozaGun*, GameObject*) {}
    // Percent chance that a homing shot or a mine aimed at this object fails; none by default.
    virtual float disablingChance() const { return 0; }
    virtual void disableStuffWhenOutOfScreen();
    virtual void enableStuffWhenOutOfScreen();

    // The race that holds the object; not owned.
    void setGameLayer(RaceLayer* layer);
    RaceLayer* gameRef() const;

    // Debug drawing: the rectangle's outline in the colour.
    static void drawRectangle(CGRect rect, vlColor4B colour);

    int type() const { return mType; }
    bool hittableByProj() const { return mHittableByProj; }
    bool isIncapacitated() const { return mIsIncapacited; }
    bool isNotOnScreen() const { return mIsNotOnScreen; }

protected:
    int mType = kNone;
    WeakRef<RaceLayer> mGameRef;
    bool mIsIncapacited = false;
    bool mHittableByProj = false;
    bool mIsNotOnScreen = false;
};
