/*
 * Builds a race from the current race settings, takes it apart again, keeps the lists of its
 * objects and projectiles, and answers the questions that the boats and the course ask about it.
 * The physics world is created before the race that needs it, and tearDown releases it last; a
 * failed build and the destructor both go through tearDown. Objects and projectiles are children
 * of the course, so they can be added only once mTerrain exists. stateHash folds the simulation
 * state into one number without changing anything, so that two runs can be compared. The queries
 * near the end give a neutral answer when the course, the boat, the track or the event is absent.
 */
#include "race/session/GameLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/actors/Ship.h"
#include "race/course/Sky.h"
#include "race/course/Terrain.h"
#include "race/course/Track.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseManager.h"

#include <box2d/box2d.h>

using platform::Log;

namespace {

// FNV-1a over the bytes of plain values.
class StateHasher {
public:
    // Every byte of T counts, so pass scalars only: a struct could bring in padding bytes of no
    // fixed value, and a pointer would differ from run to run. The width counts too, because a
    // zero byte still multiplies the hash: the number 1 as a 4-byte int and as an 8-byte integer
    // give different results. Floats are compared by their bits, so 0.0 and -0.0 differ.
    template <class T>
    void add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            mHash ^= bytes[i];
            mHash *= 1099511628211ull;
        }
    }
    std::uint64_t value() const { return mHash; }

private:
    std::uint64_t mHash = 14695981039346656037ull;
};

// What the computer driver decided and drew: its targets, its mood, the bump it last passed with its speed
// error, its rubber band and its weapon decisions.
void hashDriver(StateHasher& h, const Opponent& opponent) {
    h.add(opponent.aiHeightTarget());
    h.add(opponent.aiCurrentHeightTarget());
    h.add(opponent.aiSpeedTarget());
    h.add(opponent.aiCurrentSpeedTarget());
    h.add(opponent.aiMistakeProb());
    h.add(opponent.aiVarianceByTrack());
    h.add(opponent.aiShift());
    h.add(opponent.oppoEndPos());
    h.add(opponent.started());
    h.add(opponent.currentBump());
    h.add(opponent.speedOffset());
    h.add(opponent.elasticProb());
    h.add(opponent.aiListSize());
    h.add(opponent.firesPrimary());
    h.add(opponent.firesSecondary());
    h.add(opponent.stunCrowd());
}

// The order of the adds is part of the result. Adding, dropping or moving a field changes the hash
// of every race, so values kept from before such a change no longer compare.
void hashShip(StateHasher& h, const Ship& ship) {
    if (const b2Body* body = ship.body()) {
        h.add(body->GetPosition().x);
        h.add(body->GetPosition().y);
        h.add(body->GetAngle());
        h.add(body->IsEnabled());
    }
    h.add(ship.velocity().x);
    h.add(ship.velocity().y);
    h.add(ship.rotationSpeed());
    h.add(ship.speedStatus());
    h.add(ship.waveCycle());
    h.add(ship.lastWaterHeight());
    h.add(ship.lastHeight());
    const bool flags[] = {ship.isInWater(),       ship.hasEngineSplash(),  ship.isGazButtonPressed(),
                          ship.willStick(),       ship.isAlreadyJumping(), ship.isAwake(),
                          ship.isIncapacitated(), ship.isNotOnScreen()};
    // Flags go in one by one, a byte each, so two that swap their values still change the hash.
    for (const bool flag : flags)
        h.add(flag);
    h.add(ship.currentLap());
    h.add(ship.currentTimeInLap());
    h.add(ship.currentTotalTime());
    h.add(ship.currentPos());
    h.add(ship.currentKillPos());
    h.add(ship.ownRaceIsOver());
    h.add(ship.timeAtEndOfRace());
    h.add(ship.accelerateBooster());
    h.add(ship.accelerateBoosterTimer());
    if (const Roza* roza = ship.tmxRoza())
        h.add(roza->zozazCurrentCount());
    h.add(ship.currentZozazLevel());
    h.add(ship.damageReceived());
    h.add(ship.shieldBoosterReserve());
    h.add(ship.isActiveShieldOn());
    // Either gun may be null. A missing gun adds nothing at all, rather than a row of zeros.
    for (const RozaGun* gun : {ship.primaryGun(), ship.secondaryGun()}) {
        if (!gun)
            continue;
        h.add(gun->ammo());
        h.add(gun->shootDelay());
        h.add(gun->ammoCountSeq());
        h.add(gun->laserTimeBuffer());
        h.add(gun->triggerHeld());
        h.add(gun->isLaserOn());
        h.add(gun->currentMaxLaserRange());
    }
    h.add(ship.stunTimer());
    h.add(ship.isStunnedByAoe());
    h.add(ship.activeStunVelocityModif());
    h.add(ship.reviveTimer());
    h.add(ship.gameOverTimer());
    h.add(ship.explosionTimer());
    h.add(ship.isReadyForGameOver());
    h.add(ship.killCount());
    h.add(ship.crashCount());
    h.add(ship.speedBooster());
    h.add(ship.speedBoosterTimer());
    h.add(ship.getDamageBonus());
    h.add(ship.damageBoosterTimer());
    h.add(ship.autoRepairTimer());
    h.add(ship.timeSinceLastDamage());
    h.add(ship.startDelayTime());
    // The cast gives null for the player's boat, which has no computer driver to hash.
    if (const auto* opponent = dynamic_cast<const Opponent*>(&ship))
        hashDriver(h, *opponent);
    h.add(ship.accelBooster());
    h.add(ship.activeSpeedBooster());
    h.add(ship.hasAoeStunActive());
    if (const RozaActiveSystem* system = ship.activeSystem()) {
        h.add(system->type());
        h.add(system->isActive());
        h.add(system->wasJustDeactivated());
        h.add(system->currentEnergy());
        h.add(system->timer());
    }
}

} // namespace

// The static is made at the first call, so the factory can be set before any race exists and
// whatever the order of static initialisation. Until then it is an empty function, which must be
// tested before it is called.
GameLayer::CreditsLayerFactory& GameLayer::creditsLayerFactory() {
    static CreditsLayerFactory factory;
    return factory;
}

void GameLayer::setCreditsLayerFactory(CreditsLayerFactory factory) {
    creditsLayerFactory() = std::move(factory);
}

// When the build fails the caller gets null and owns nothing; the half-made layer is left to the
// autorelease pool, and its destructor runs tearDown a second time.
GameLayer* GameLayer::layerWithHud(HudLayer* hud) {
    auto* layer = newAutoreleased<GameLayer>();
    return layer->initWithHud(hud) ? layer : nullptr;
}

// The constructor and destructor are defined here because the header only forward-declares
// b2World, and the unique_ptr to it needs the complete type to delete it.
GameLayer::GameLayer() = default;

GameLayer::~GameLayer() {
    tearDown();
}

// May run more than once: the lists are emptied and the pointers set to null, so a second call
// finds nothing to do. Objects and projectiles go first, while the boats, the course and the world
// still stand for whatever their despawn asks of this layer.
void GameLayer::tearDown() {
    clearGameObjects();
    clearProjectiles();
    // The boats' bodies belong to the world, which goes last; a boat kept alive elsewhere forgets it first.
    if (mHero)
        mHero->destroyBody();
    for (const RefPtr<Ship>& opponent : mOpponents)
        opponent->destroyBody();
    mHero = nullptr;
    mOpponents.clear();
    if (mTerrain)
        mTerrain->removeFromParentAndCleanup(true);
    if (mSky)
        mSky->removeFromParentAndCleanup(true);
    if (mWeather)
        mWeather->removeFromParentAndCleanup(true);
    mTerrain = nullptr;
    mSky = nullptr;
    mWeather = nullptr;
    mPartSysContainer = nullptr;
    mPartSysContainer2 = nullptr;
    mTrack = nullptr;
    mWorld.reset();
}

bool GameLayer::initWithHud(HudLayer* hud) {
    if (!VLLayer::init())
        return false;
    mHudLayerRef = hud;
    if (hud)
        hud->setGameRef(this);
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mScreenW = static_cast<int>(screen.width);
    mScreenH = static_cast<int>(screen.height);
    mTablet = GlobalSettings::sharedInstance()->isOnIpad();
    // The explosions' shake is made with the layer and run again at each one.
    const float shake = mTablet ? 4.0f : 2.0f;
    auto move = [](CGPoint to) {
        return VLEaseIn::actionWithAction(VLMoveTo::actionWithDuration(0.02f, to), 2);
    };
    // One pass is four moves of 0.02 s, so eight passes last 0.64 s. The targets are absolute
    // positions and each pass ends at (0, 0), which leaves the layer in its place when the shake
    // is over.
    mScreenShake = VLRepeat::actionWithAction(
        VLSequence::actions({move({-shake, 0}), move({0, 0}), move({shake, 0}), move({0, 0})}), 8);
    mCoinCollected = 0;
    mIsRaceStarted = false;
    mScale = 1;
    mTrackName = -1;
    // The world has to exist before the settings are applied, since the boats' bodies are created
    // in it.
    createBox2DWorld();

    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    if (!createGameWithSettings(settings.gamemode, settings.nbLap, settings.nbOpponent, settings.trackName,
                                settings.heroRoza.get(), settings.license.get(), settings.music,
                                settings.event.get(), settings.areGunsEnabled)) {
        Log::error("race: the race of game mode %d on track %d cannot be built", settings.gamemode,
                   settings.trackName);
        // The build can stop halfway, so whatever it did make is released here instead of waiting
        // for the destructor.
        tearDown();
        return false;
    }
    // The licence tests store no opponents: their grid comes once more, after their own shifts.
    if (settings.nbOpponent == 0)
        adjustRozaPositions();
    scheduleUpdate();
    setTouchEnabled(true);
    mViewControllerRef = AppDelegate::getViewController();
    setupControllerForLayer();
    createScreens(settings);
    // Nodes, positions and the camera stand where they belong before the first frame is drawn.
    update(0);
    return true;
}

// ---- Race objects

void GameLayer::addGameObject(GameObject* object, int z) {
    addGameObject(object, z, mTerrain.get());
}

// A null object or parent is ignored, which includes every call through the shorter overload
// before the course is built. The layer is set before addChild, so the object already knows its
// race when it enters the scene.
void GameLayer::addGameObject(GameObject* object, int z, VLNode* parent) {
    if (!object || !parent)
        return;
    object->setGameLayer(this);
    parent->addChild(object, z);
    mGameObjectArray.emplace_back(object);
}

// Unlike removeProjectile, this does not call despawnObject. The list still holds its reference
// while the node leaves its parent, so a listed object outlives that step and goes, at the
// earliest, with the erase.
void GameLayer::removeGameObject(GameObject* object) {
    if (!object)
        return;
    object->removeFromParentAndCleanup(true);
    std::erase(mGameObjectArray, RefPtr<GameObject>(object));
}

void GameLayer::clearGameObjects() {
    // Taken out first, so that a despawn that adds or removes objects does not touch this walk.
    std::vector<RefPtr<GameObject>> objects;
    objects.swap(mGameObjectArray);
    for (const RefPtr<GameObject>& object : objects) {
        // The node is detached without cleanup and then told; the local list keeps it alive
        // through both calls.
        object->removeFromParentAndCleanup(false);
        object->despawnObject();
    }
}

void GameLayer::addProjectile(GameObject* projectile, int z) {
    if (!projectile || !mTerrain)
        return;
    projectile->setGameLayer(this);
    mTerrain->addChild(projectile, z);
    mProjectileArray.emplace_back(projectile);
}

void GameLayer::removeProjectile(GameObject* projectile) {
    if (!projectile)
        return;
    // Held until it is told, should the list hold its last reference.
    RefPtr<GameObject> held = projectile;
    const auto before = mProjectileArray.size();
    std::erase(mProjectileArray, held);
    projectile->removeFromParentAndCleanup(true);
    // Only a projectile that was in the list is told, so a second call for the same one does not
    // despawn it again. With three listed, the first call leaves two and despawns; the next finds
    // two before and after and stops there. The erase comes first, so a removal made from inside
    // despawnObject also finds nothing.
    if (mProjectileArray.size() != before)
        projectile->despawnObject();
}

// The list is emptied before the walk, so a despawnObject that calls removeProjectile finds no
// entry and is not run twice. The nodes are not detached here; tearDown takes the course they hang
// from out of the scene afterwards.
void GameLayer::clearProjectiles() {
    std::vector<RefPtr<GameObject>> projectiles;
    projectiles.swap(mProjectileArray);
    for (const RefPtr<GameObject>& projectile : projectiles)
        projectile->despawnObject();
}

// Opponents and projectiles are hashed in list order, so the same boats in another order give
// another number. The coins collected and the count of game overs are left out.
std::uint64_t GameLayer::stateHash() const {
    StateHasher h;
    if (mHero)
        hashShip(h, *mHero);
    for (const RefPtr<Ship>& opponent : mOpponents)
        hashShip(h, *opponent);
    h.add(mScale);
    h.add(mSkyOffsetX);
    h.add(mSkyScale);
    h.add(fRotationSpeed);
    h.add(mUpdatePosIdx);
    h.add(mIsRaceStarted);
    h.add(mIsRaceOver);
    h.add(mIsInCountdown);
    h.add(mPreciseTimeUntilStart);
    h.add(mTimeSinceLightStart);
    h.add(mStartType);
    if (const LicenseManager* referee = mLicenseManager.get()) {
        h.add(referee->figureAngle());
        h.add(referee->hasLeftWater());
        h.add(referee->hasMetConditions());
        h.add(referee->licenseTestTimer());
    }
    if (const GhostSprite* ghost = mHero ? mHero->ghostSprite() : nullptr) {
        h.add(ghost->currentSaveIndex());
        h.add(ghost->currentPlayIndex());
        h.add(ghost->currentSize());
    }
    for (const RefPtr<GameObject>& object : mProjectileArray) {
        // addProjectile accepts any GameObject, so the type is tested before the static_cast
        // below.
        if (object->type() != GameObject::kProjectile)
            continue;
        const auto& shot = static_cast<const Projectile&>(*object);
        h.add(shot.getType());
        h.add(shot.sprite()->position().x);
        h.add(shot.sprite()->position().y);
        h.add(shot.sprite()->rotation());
        h.add(shot.trajectory().x);
        h.add(shot.trajectory().y);
        h.add(shot.lifeTime());
        h.add(shot.damageToDo());
        const bool flags[] = {shot.isIncapacitated(), shot.isExploading(), shot.getHit(), shot.isDisabled(),
                              shot.hasDisablingFailed()};
        for (const bool flag : flags)
            h.add(flag);
    }
    if (mTerrain) {
        h.add(mTerrain->offsetX());
        const TerrainStrip& strip = mTerrain->strip();
        const auto forces = strip.bounceForces();
        // The water's bounce forces are read by vertex index, so the strip must hold at least
        // nbHillVertices() of them.
        for (int i = 0; i < strip.nbHillVertices(); ++i) {
            h.add(forces[std::size_t(i)].x);
            h.add(forces[std::size_t(i)].y);
        }
    }
    return h.value();
}

// ---- What the course and the race's objects ask

float GameLayer::getTerrainHeightAtX(float x) const {
    return mTerrain ? mTerrain->getHeightAtX(x) : 0;
}

void GameLayer::bounceAtX(float x, float strength) {
    if (mTerrain)
        mTerrain->bounceAtX(x, strength);
}

float GameLayer::getHeroPosX() const {
    return mHero ? mHero->position().x : 0;
}

Ship* GameLayer::heroShip() const {
    return mHero.get();
}

// -1 stands both for a race that is not a career event and for an event that is gone:
// mCurrentEvent is a weak reference and can turn null during the race.
int GameLayer::currentEventType() const {
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return -1;
    const Event* event = mCurrentEvent.get();
    return event ? event->eventType() : -1;
}

// Converting to the RaceHud base needs HudLayer's full definition, which the header does not
// include. The result is null in a race without a HUD.
RaceHud* GameLayer::raceHud() const {
    return mHudLayerRef.get();
}

float GameLayer::getTerrainLenght() const {
    return mTerrain ? mTerrain->lenght() : 0;
}

TileInfos GameLayer::getTileInfoAtPoint(CGPoint point) const {
    return mTerrain ? mTerrain->getTileInfoAtPoint(point) : TileInfos{};
}

TileInfos GameLayer::getTileInfoAtPoint(CGPoint point, TileWorld* world) const {
    return mTerrain ? mTerrain->getTileInfoAtPoint(point, world) : TileInfos{};
}

void GameLayer::eatCoinsAt(const TileInfos& info, bool show, vlColor4F colour, TileWorld* world) {
    if (mTerrain)
        mTerrain->eatCoinsAt(info, show, colour, world);
}

vlColor4F GameLayer::getTrackWaveColor(int index) const {
    return mTrack ? mTrack->getWaveColor(index) : vlColor4F{0, 0, 0, 0};
}

// Each link from event to bundle may be missing, and any gap gives -1, the same answer as outside
// a career event.
int GameLayer::getCurrentCategory() const {
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return -1;
    const Event* event = mCurrentEvent.get();
    const EventBundle* bundle = event ? event->eventBundle() : nullptr;
    return bundle ? bundle->licenseCategory() : -1;
}

// The track's own name wins once it is loaded; before that the stored number answers, which
// initWithHud resets to -1.
int GameLayer::getTrackName() const {
    return mTrack ? mTrack->getName() : mTrackName;
}
