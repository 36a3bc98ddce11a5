/*
 * Mounts a ship's two guns from equipment items and passes the fire controls on to them. The
 * primary control drives the first gun alone, while the secondary one drives the second gun and
 * the active system together. Either slot may be empty. Starting is refused to an incapacitated or
 * stunned ship, but stopping is not.
 */
#include "race/actors/Ship.h"

#include "career/EquipmentItem.h"
#include "career/Weapon.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/course/Terrain.h"

// ---- Weapons

void Ship::attachPrimaryGun(EquipmentItem* item) {
    // An item that is no usable weapon empties the slot, because mountGun then returns null.
    mPrimaryGun = mountGun(item, false);
}

void Ship::attachSecondaryGun(EquipmentItem* item) {
    mSecondaryGun = mountGun(item, true);
}

RozaGun* Ship::mountGun(EquipmentItem* item, bool secondary) {
    const auto* weapon = item ? dynamic_cast<const Weapon*>(item->equipmentRef()) : nullptr;
    if (!weapon || weapon->gunType() == -1)
        return nullptr;
    const float k = device();
    VLSpriteBatchNode* batch = GetEffectBatchNode();
    RozaGun* gun = secondary ? RozaGun::gunWithWeapon(item, this, batch, true, {-1 * k, -5 * k})
                             : RozaGun::gunWithWeapon(item, this, batch);
    if (!gun)
        return nullptr;
    // A hero's gun is its child and moves with it. Another ship's gun hangs on the effect batch or
    // the terrain, so it needs the ship's position and rotation set on it.
    if (isHeroType()) {
        addChild(gun);
    } else {
        RaceLayer* layer = gameRef();
        // A batch draws with a single texture, so a gun on a different one goes to the terrain
        // instead.
        if (batch && batch->texture() == gun->texture())
            batch->addChild(gun);
        else if (Terrain* terrain = layer ? layer->terrain() : nullptr)
            terrain->addChild(gun, 1);
        gun->setPosition(position());
        gun->setRotation(rotation());
    }
    gun->setAnchorWithPosition({-18 * k, 8 * k});
    return gun;
}

void Ship::startShoot() {
    if (mIsIncapacited || hasStunActive())
        return;
    if (mPrimaryGun)
        mPrimaryGun->startShooting();
}

void Ship::stopShoot() {
    if (mPrimaryGun)
        mPrimaryGun->stopShooting();
}

void Ship::startShootSecondary() {
    if (mIsIncapacited || hasStunActive())
        return;
    startActivating();
    if (mSecondaryGun)
        mSecondaryGun->startShooting();
}

void Ship::stopShootSecondary() {
    if (mSecondaryGun)
        mSecondaryGun->stopShooting();
    stopActivating();
}

void Ship::stopGuns() {
    for (RozaGun* gun : {mPrimaryGun.get(), mSecondaryGun.get()}) {
        if (!gun)
            continue;
        gun->stopShooting();
        gun->turnOffSfx();
    }
}

bool Ship::getIsShooting() const {
    return mPrimaryGun && mPrimaryGun->isShooting();
}

bool Ship::hasMultipleWeapons() const {
    return mPrimaryGun && (mSecondaryGun || mActiveSystem);
}

float Ship::getAmmoFillPercent() const {
    return mPrimaryGun ? mPrimaryGun->getAmmoFillPercent() : 0;
}

float Ship::getSecondaryAmmoFillPercent() const {
    // With both fitted, the second gun's ammo is reported and the active system's energy is not.
    if (mSecondaryGun)
        return mSecondaryGun->getAmmoFillPercent();
    return mActiveSystem ? mActiveSystem->getEnergyFillPercent() : 0;
}
