/*
 * Tests a boat against the course's tiles, once for pick-ups and once for rocks. Both passes work
 * from the box around the hull, which takes its size from mTmxRoza, and both do nothing while the
 * boat is incapacitated or has no race. The pick-up pass lays a grid of probe points over that
 * box, built on first use, and turns the tile under each point into an effect. The rock pass looks
 * at three points around the boat's centre and stops at the first rock that takes pixels off the
 * hull.
 */
#include "race/actors/Ship.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/ShipArt.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <cmath>

using platform::Log;

using ship_art::playBoatSfx;

// ---- Collisions with the course

CGRect Ship::getTouchBox() const {
    // Without a hull the box shrinks to the boat's position, as position() is the centre of the
    // box and not its corner.
    const CGSize size = mTmxRoza ? mTmxRoza->contentSize() : CGSize{0, 0};
    const CGPoint p = position();
    return {{p.x - size.width / 2, p.y - size.height / 2}, size};
}

CGRect Ship::getTouchBoxForStun() const {
    const float k = device();
    const CGSize size = mTmxRoza ? mTmxRoza->contentSize() : CGSize{0, 0};
    const CGPoint p = position();
    return {{p.x - size.width - 300 * k, p.y - size.height - 300 * k}, {600 * k, 600 * k}};
}

// The probes are offsets from the box's corner, worked out once: a later change of hull size or
// tile size doesn't move them.
void Ship::initCollisionArray() {
    if (!mCollisionPointArray.empty())
        return;
    const CGSize box = getTouchBox().size;
    // At least 1, since the tile size divides the box below.
    const float tile = float(std::max(1, GlobalSettings::sharedInstance()->TILE_SIZE()));
    if (isHeroType()) {
        // Probes lie at most one tile apart, so no tile under the hull slips between them. A box
        // 100 wide with tiles of 32 gives 4 + 1 columns, at 0, 32, 64, 96 and, held back by the
        // min below, 100.
        mCollisionWidthPts = int(std::ceil(box.width / tile)) + 1;
        mCollisionHeightPts = int(std::ceil(box.height / tile)) + 1;
    } else {
        // Four probes keep the tile lookups few for the other boats; they reach at most one tile
        // from the box's corner.
        mCollisionWidthPts = 2;
        mCollisionHeightPts = 2;
    }
    mCollisionPointArray.resize(std::size_t(mCollisionWidthPts * mCollisionHeightPts));
    for (int j = 0; j < mCollisionHeightPts; ++j)
        for (int i = 0; i < mCollisionWidthPts; ++i)
            mCollisionPointArray[std::size_t(i + mCollisionWidthPts * j)] = {
                std::min(float(i) * tile, box.width), std::min(float(j) * tile, box.height)};
}

void Ship::eatTileAt(const TileInfos& info, int kind, bool animate, vlColor4F colour, TileWorld* world) {
    if (RaceLayer* race = mGameRef.get())
        race->eatCoinsAt(info, animate, colour, world);
    // The player's boat's pick-ups show in the log; twenty opponents' would drown it.
    if (isHeroType())
        Log::info("Ship: the player's boat takes a tile of kind %d", kind);
    else
        Log::debug("Ship: type %d takes a tile of kind %d", mType, kind);
    if (isHeroType())
        if (WKLSounds* sounds = WKLSounds::existingInstance())
            sounds->playSFX(kind == kCoinTile ? 25 : 16, false);
}

void Ship::checkCollisions() {
    RaceLayer* race = mGameRef.get();
    if (mIsIncapacited || !race)
        return;
    initCollisionArray();
    const CGRect box = getTouchBox();
    Terrain* terrain = race->terrain();
    // Looked up once, at the box's left edge, and used for every probe of this pass.
    TileWorld* world = terrain ? terrain->getWorldAtX(int(box.origin.x)) : nullptr;
    // The leader takes no power-ups.
    const bool takesPowerUps = mCurrentPosInRace > 1;
    for (const CGPoint& probe : mCollisionPointArray) {
        const TileInfos info =
            race->getTileInfoAtPoint({box.origin.x + probe.x, box.origin.y + probe.y}, world);
        switch (info.flag) {
        case kCoinTile:
            // Coins are for the player's boat alone, whatever its place in the race.
            if (isHeroType())
                eatTileAt(info, info.flag, true, {0.88f, 0.92f, 0, 1}, world);
            break;
        case kAmmoTile:
        case kBigAmmoTile:
            if (takesPowerUps) {
                // The multiplier scales the small refill only: at 1.5 it gives 75, while the big
                // one stays at 100.
                refillAmmo(info.flag == kAmmoTile ? int(50 * mPowerUpMultiplier) : 100);
                ++mNbPwerUsed;
                eatTileAt(info, info.flag, true, {0.4f, 0.4f, 1, 1}, world);
            }
            break;
        case kSpeedTile:
            if (takesPowerUps) {
                activateSpeedBoost();
                eatTileAt(info, info.flag, true, {0.97f, 0.7f, 0.1f, 1}, world);
            }
            break;
        case kDamageTile:
            if (takesPowerUps) {
                activateDamageBoost();
                eatTileAt(info, info.flag, true, {0.9f, 0.2f, 0.2f, 1}, world);
            }
            break;
        case kShieldTile:
            if (takesPowerUps) {
                activateShield();
                eatTileAt(info, info.flag, true, {0.4f, 0.4f, 1, 1}, world);
            }
            break;
        case kRepairTile:
            if (takesPowerUps) {
                if (mTmxRoza)
                    mTmxRoza->reset(true, true);
                mCurrentZozazLevel = 1;
                eatTileAt(info, info.flag, true, {0.4f, 0.9f, 0.4f, 1}, world);
            }
            break;
        default:
            break;
        }
    }
}

void Ship::obstacleCollision(float dt) {
    RaceLayer* race = mGameRef.get();
    const float k = device();
    // A boat that is slow, stopped or moving backwards is not hurt by rocks.
    if (!race || mIsIncapacited || mVelocity.x <= 4 * k)
        return;
    Terrain* terrain = race->terrain();
    const CGPoint p = position();
    TileWorld* world = terrain ? terrain->getWorldAtX(int(p.x)) : nullptr;
    struct Probe {
        CGPoint at;
        CGPoint force;
        bool centre;
    };
    // Below, above and ahead of the centre, in order of precedence. Each force pushes the boat
    // back, and a rock above also pushes it down.
    const Probe probes[] = {
        {{p.x, p.y - 25 * k}, {-13 * k, 0}, true},
        {{p.x, p.y + 25 * k}, {-13 * k, -80 * k}, true},
        {{p.x + 25 * k, p.y}, {-13 * k, 0}, false},
    };
    const CGPoint corner = getTouchBox().origin;
    for (const Probe& probe : probes) {
        const TileInfos info = race->getTileInfoAtPoint(probe.at, world);
        if (info.flag != kRockTile)
            continue;
        // A tile's rectangle hangs down from its upper-left corner. The rock ahead breaks the hull where it
        // meets it, at the middle of the tile's near side; the cell numbers are no point of the course.
        const CGRect& r = info.rect;
        // For a tile at (640, 320) of 32 by 32, a probe above or below gives (656, 304) and the
        // one ahead gives (640, 304).
        const CGPoint tile{probe.centre ? r.origin.x + r.size.width / 2 : r.origin.x,
                           r.origin.y - r.size.height / 2};
        // The hull takes the point relative to its box's corner: with the corner at (600, 280),
        // (656, 304) becomes (56, 24).
        const int hit = hittingRocksAt({tile.x - corner.x, tile.y - corner.y}, 1.0f, 12);
        // A rock that breaks no pixels costs nothing, and the next probe still gets its turn.
        if (hit < 1)
            continue;
        mDamageReceived += float(hit);
        applyForce(probe.force, dt);
        if (isHeroType())
            Log::info("Ship: the player's boat hits a rock, %d pixels", hit);
        else
            Log::debug("Ship: type %d hits a rock", mType);
        // A wreck on the rocks counts no crash: the count is of boats destroyed by a shot.
        breakIfBelowLevel();
        // The boat was not incapacitated on entry, so this holds back the knock only when the hit
        // itself has just put it out.
        if (!mIsIncapacited)
            playBoatSfx(platform::Random::rand() % 2 == 0 ? 5 : 6, 0, isHeroType(), p.x, race);
        // One rock per call, so damage and force are not added up over several probes.
        return;
    }
}
