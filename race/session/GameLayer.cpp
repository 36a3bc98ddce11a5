#include "race/session/GameLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/sounds/WKLSounds.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/Pilot.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "career/TargetStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLEaseElastic.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/actors/Ship.h"
#include "race/actors/Target.h"
#include "race/course/QVParticleRain.h"
#include "race/course/QVParticleSnow.h"
#include "race/course/Sky.h"
#include "race/course/Terrain.h"
#include "race/course/Track.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/EndRaceLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseManager.h"
#include "race/session/PauseMenu.h"

#include <algorithm>
#include <bit>
#include <box2d/box2d.h>
#include <cmath>

using platform::Log;
using platform::Random;

namespace {

// FNV-1a over the bytes of plain values.
class StateHasher {
public:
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

GameLayer* GameLayer::layerWithHud(HudLayer* hud) {
    auto* layer = newAutoreleased<GameLayer>();
    return layer->initWithHud(hud) ? layer : nullptr;
}

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() {
    tearDown();
}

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
    mScreenShake = VLRepeat::actionWithAction(
        VLSequence::actions({move({-shake, 0}), move({0, 0}), move({shake, 0}), move({0, 0})}), 8);
    mCoinCollected = 0;
    mIsRaceStarted = false;
    mScale = 1;
    mTrackName = -1;
    createBox2DWorld();

    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    if (!createGameWithSettings(settings.gamemode, settings.nbLap, settings.nbOpponent, settings.trackName,
                                settings.heroRoza.get(), settings.license.get(), settings.music,
                                settings.event.get(), settings.areGunsEnabled)) {
        Log::error("race: the race of game mode %d on track %d cannot be built", settings.gamemode,
                   settings.trackName);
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

bool GameLayer::createGameWithSettings(int gamemode, int nbLap, int nbOpponent, int trackName,
                                       RozaStats* heroRoza, License* license, const std::string& music,
                                       Event* event, bool areGunsEnabled) {
    const GameSettings settings = GameSettings::settingsFor(gamemode, nbLap, nbOpponent, trackName, heroRoza,
                                                            license, music, event, areGunsEnabled);
    mLicense = license;
    // The race's event is the one the settings hold now, as the menus stored it.
    mCurrentEvent = ProfileSettings::sharedInstance()->currentGameSettings().event;
    if (!mCurrentEvent)
        mCurrentEvent = event;
    return applyPlan(RaceSetupPlan::planRace(settings, mTablet));
}

bool GameLayer::applyPlan(const RaceSetupPlan& plan) {
    mPlan = plan;
    mMaxLaps = plan.maxLaps;
    mTrackName = plan.trackName;
    mHeroRoza = plan.heroRoza;
    mAreGunsEnabled = plan.areGunsEnabled;
    mCurrentGameMode = plan.gamemode;
    mHasCountdown = plan.hasCountdown;
    if (!plan.hasHud)
        mHudLayerRef = nullptr;
    if (!mWorld)
        createBox2DWorld();

    mTrack = Track::trackWithName(mTrackName);
    Terrain* terrain = Terrain::terrainWithWorld(mWorld.get(), mTrack.get(), this);
    if (!terrain) {
        Log::error("race: the water of track %d cannot be built", mTrackName);
        return false;
    }
    mTerrain = terrain;
    addChild(terrain, 0);
    // The shots' batch stands in this course before any boat or gun draws into it.
    Projectile::PreloadWithBaseNode(terrain, this);
    mSky = Sky::skyWithTextureSize(256, mTrack.get(), terrain->lenght());
    if (mSky)
        addChild(mSky.get(), kSkyZ);

    Hero* hero = buildHero(mHeroRoza.get());
    if (!hero)
        return false;
    mHero = hero;
    addGameObject(hero, kHeroZ);
    // The boats' shared batches stand in this course, whichever race made them.
    if (VLSpriteBatchNode* effects = Ship::GetEffectBatchNode()) {
        effects->removeFromParentAndCleanup(false);
        terrain->addChild(effects, kEffectBatchZ);
    }
    if (VLParticleBatchNode* splashes = Ship::GetParticleBatchNode();
        splashes && splashes->parent() != terrain) {
        splashes->removeFromParentAndCleanup(false);
        terrain->addChild(splashes, 0);
    }
    // A licence's targets stand on the water at their x.
    if (plan.licenseReferee)
        if (const License* license = mLicense.get())
            for (const RefPtr<TargetStats>& stats : license->targetList()) {
                Target* target = stats ? Target::targetWith(stats.get()) : nullptr;
                if (!target)
                    continue;
                addGameObject(target);
                const CGPoint at = stats->startPosition();
                target->setPosition({at.x, getTerrainHeightAtX(at.x) + at.y});
            }
    hero->setCanRevive(plan.heroCanRevive);
    if (plan.heroThrottle)
        hero->setIsGazButtonPressed(true);

    if (plan.opponentsFromEvent) {
        if (Event* event = mCurrentEvent.get())
            createOpponentsWithArray(event->getPilotsArray(), mAreGunsEnabled, plan.opponentsRevive);
    } else if (plan.opponents > 0) {
        createOpponents(plan.opponents, plan.opponentRozaType, mAreGunsEnabled, plan.opponentsRevive,
                        plan.skillRange);
    }
    for (std::size_t i = 0; i < mOpponents.size() && i < plan.opponentShifts.size(); ++i)
        mOpponents[i]->shiftInitialPosByX(plan.opponentShifts[i]);
    // The guns start empty; the plan gives some races their first load.
    if (plan.heroAmmo > 0)
        hero->refillAmmo(plan.heroAmmo);
    if (plan.opponentAmmo > 0)
        for (const RefPtr<Ship>& opponent : mOpponents)
            opponent->refillAmmo(plan.opponentAmmo);
    if (plan.heroShift != 0) {
        hero->shiftInitialPosByX(plan.heroShift);
        mLastXPosHero = plan.heroShift;
    }
    if (plan.licenseReferee) {
        if (License* license = mLicense.get()) {
            mLicenseManager = RefPtr<LicenseManager>::make();
            if (!mLicenseManager->initWithLicense(license, this))
                mLicenseManager = nullptr;
            // A figure test asks the player to turn the boat in the air by tilt, which a levelling boat
            // would undo every frame.
            if (license->licenseType() == License::Figure)
                hero->setHasAutoOrientation(false);
        }
    }
    if (plan.prepareGhost)
        hero->prepareGhost(*plan.prepareGhost);
    if (plan.crowd)
        if (WKLSounds* sounds = WKLSounds::existingInstance())
            sounds->playCrowdSfx();
    if (plan.startsBySelf)
        runAction(VLSequence::actions({VLDelayTime::actionWithDuration(RaceSetupPlan::kCreditsStartDelay),
                                       VLCallBlock::actionWithBlock([this] { startCreditsRace(); })}));

    terrain->finalizeCreation();
    createParticleEffect();
    Log::info("race: mode %d, track %d, %d laps, boat %d, %zu opponents", mCurrentGameMode, mTrackName,
              mMaxLaps, plan.heroRozaType, mOpponents.size());
    return true;
}

void GameLayer::createScreens(const GameSettings& settings) {
    HudLayer* hud = mHudLayerRef.get();
    if (!hud)
        return;
    GameSettings shown = settings;
    shown.gamemode = mCurrentGameMode;
    if (mPlan.beginWindow && !mOpponents.empty()) {
        std::vector<RefPtr<Ship>> racers = getArrayOfRacers();
        orderByPosition(racers);
        std::vector<RacerInfo*> infos;
        infos.reserve(racers.size());
        for (const RefPtr<Ship>& racer : racers)
            infos.push_back(racer.get());
        if (BeginRaceLayer* window = BeginRaceLayer::layerWithRacersList(infos, this)) {
            const float k = mTablet ? 2.0f : 1.0f;
            const float w = static_cast<float>(mScreenW);
            const float h = static_cast<float>(mScreenH);
            window->setPosition({w + window->contentSize().width + 10 * k, h / 2});
            window->runAction(VLEaseElasticOut::actionWithAction(
                VLMoveTo::actionWithDuration(BeginRaceLayer::kSlideTime, {w / 2, h / 2})));
            hud->addChild(window, HudLayer::kWindowZ);
            mBeginRaceLayer = window;
        }
    }
    hud->createWithGameSettings(shown);
    if (mPlan.endRaceLayer)
        createEndRaceLayer();
    // Controllers reach a race through the root view controller; without one none is connected.
    if (mViewControllerRef && GameKitManager::sharedInstance()->controllerConnected())
        hud->invisButtons();
    if (mCurrentGameMode == GameSettings::kLicenseTest)
        if (const License* license = mLicense.get())
            hud->scheduleLicenseConvo(license->licenseId());
}

void GameLayer::startCreditsRace() {
    mIsRaceStarted = true;
    // The tune starts with the race; the audio engine is driven from this thread only.
    WKLSounds::startBackGroundMusic("WKL_tune_1.m4a", true);
}

Hero* GameLayer::buildHero(RozaStats* roza) {
    if (Hero* hero = Hero::heroWithRoza(roza, this, mAreGunsEnabled))
        return hero;
    Log::error("race: the player's boat cannot be built; boat %d is raced", RaceSetupPlan::kDefaultRoza);
    mHeroRoza = RozaStats::createRozaStatsFromType(RaceSetupPlan::kDefaultRoza);
    return Hero::heroWithRoza(mHeroRoza.get(), this, mAreGunsEnabled);
}

Opponent* GameLayer::buildOpponent(int rozaType, bool guns, bool revive) {
    if (Opponent* opponent = Opponent::opponentWithType(rozaType, this, guns, -1, -1, 0, revive))
        return opponent;
    Log::error("race: opponent boat %d cannot be built; boat %d is raced", rozaType,
               RaceSetupPlan::kDefaultRoza);
    return Opponent::opponentWithType(RaceSetupPlan::kDefaultRoza, this, guns, -1, -1, 0, revive);
}

void GameLayer::removeOpponents() {
    // Replaced boats leave the world now: one kept alive elsewhere must not outlive it holding a body.
    for (const RefPtr<Ship>& old : mOpponents) {
        removeGameObject(old.get());
        old->destroyBody();
    }
    mOpponents.clear();
}

void GameLayer::addOpponent(Opponent* opponent, int mistakeProb) {
    mOpponents.emplace_back(opponent);
    addGameObject(opponent, kOpponentZ);
    opponent->initAI(mistakeProb);
    opponent->setStartDelayTime(Tools::frandWithRange(kMinStartDelay, kMaxStartDelay));
}

void GameLayer::createOpponents(int count, int rozaType, bool guns, bool revive, int skillRange) {
    removeOpponents();
    const int range = std::max(1, skillRange);
    for (int i = 0; i < count; ++i) {
        const int type = rozaType == -1 ? Roza::getRandomRozaWithinRange() : rozaType;
        Opponent* opponent = buildOpponent(type, guns, revive);
        if (!opponent)
            continue;
        addOpponent(opponent, 100 - Random::rand() % range);
        // Each channel on its own: 140, 0 or 200.
        constexpr std::uint8_t kChannel[] = {140, 0, 200};
        const std::uint8_t r = kChannel[Random::rand() % 3];
        const std::uint8_t g = kChannel[Random::rand() % 3];
        const std::uint8_t b = kChannel[Random::rand() % 3];
        opponent->setColor({r, g, b});
    }
    adjustRozaPositions();
}

void GameLayer::createOpponentsWithArray(const std::vector<RefPtr<Pilot>>& pilots, bool guns, bool revive) {
    removeOpponents();
    for (const RefPtr<Pilot>& pilot : pilots) {
        if (!pilot)
            continue;
        auto* npc = dynamic_cast<PilotNpc*>(pilot.get());
        Opponent* opponent = nullptr;
        if (npc && RaceSetupPlan::isRaceableRozaType(npc->currentRozaType()))
            opponent = Opponent::opponentWithPilot(npc, this, guns, revive);
        if (!opponent) {
            // A pilot without a raceable boat (or a player's pilot) races the default boat in its colours.
            opponent = buildOpponent(RaceSetupPlan::kDefaultRoza, guns, revive);
            if (!opponent)
                continue;
            opponent->setPilotInfos(pilot.get());
        }
        addOpponent(opponent, npc ? npc->mistakeProb() : 0);
        opponent->setColor(pilot->rozaColor());
    }
    adjustRozaPositions();
}

void GameLayer::adjustRozaPositions() {
    const float k = mTablet ? 2.0f : 1.0f;
    if (mHero)
        mHero->shiftInitialPosByX(kGridHero * k);
    for (std::size_t i = 0; i < mOpponents.size(); ++i) {
        Ship* opponent = mOpponents[i].get();
        const float g = (kGridHero + kGridSpacing * static_cast<float>(i + 1)) * k;
        opponent->setPosition({g, opponent->position().y});
        opponent->shiftInitialPosByX(g);
    }
}

void GameLayer::createBox2DWorld() {
    mWorld = std::make_unique<b2World>(b2Vec2(0, 0));
}

void GameLayer::createParticleEffect() {
    HudLayer* hud = mHudLayerRef.get();
    if (mPlan.weather == RaceSetupPlan::Weather::None || !hud)
        return;
    mWeather = VLNode::node();
    hud->addChild(mWeather.get(), HudLayer::kWeatherZ);
    if (mPlan.weather == RaceSetupPlan::Weather::Rain) {
        if (QVParticleRain* rain = QVParticleRain::particleWithTotalParticles(1000)) {
            mWeather->addChild(rain);
            rain->resetSystem();
        }
        return;
    }
    mPartSysContainer = VLNode::node();
    mPartSysContainer2 = VLNode::node();
    mPartSysContainer->setPosition({0, 0});
    mPartSysContainer2->setPosition({static_cast<float>(mScreenW), 0});
    for (VLNode* holder : {mPartSysContainer.get(), mPartSysContainer2.get()}) {
        mWeather->addChild(holder);
        if (QVParticleSnow* snow = QVParticleSnow::particleWithTotalParticles(300)) {
            holder->addChild(snow);
            snow->resetSystem();
        }
    }
}

// ---- Race objects

void GameLayer::addGameObject(GameObject* object, int z) {
    addGameObject(object, z, mTerrain.get());
}

void GameLayer::addGameObject(GameObject* object, int z, VLNode* parent) {
    if (!object || !parent)
        return;
    object->setGameLayer(this);
    parent->addChild(object, z);
    mGameObjectArray.emplace_back(object);
}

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
    if (mProjectileArray.size() != before)
        projectile->despawnObject();
}

void GameLayer::clearProjectiles() {
    std::vector<RefPtr<GameObject>> projectiles;
    projectiles.swap(mProjectileArray);
    for (const RefPtr<GameObject>& projectile : projectiles)
        projectile->despawnObject();
}

// ---- The frame

bool GameLayer::isOffScreen(float x) const {
    const double distance = std::fabs(static_cast<double>(x) - static_cast<double>(getHeroPosX()));
    return distance > static_cast<double>(mScreenW) * ((1.0 - static_cast<double>(mScale)) + 1.3);
}

void GameLayer::update(float dt) {
    if (mIsInSceneTransition || !mHero || !mTerrain)
        return;
    dt = std::min(dt, kMaxFrameTime);
    if (mIsInCountdown)
        updateCountdown(dt);
    if (mIsRaceStarted) {
        updateGameObject(dt);
        updateProjectileAndCheckCollisions(dt);
    }
    mTerrain->updateWorld(dt, 100.0f);
    if (!mHero->hasAutoOrientation()) {
        if (RootViewController* controller = mViewControllerRef.get())
            updateRotation(static_cast<float>(controller->accelerationX()),
                           static_cast<float>(controller->accelerationY()), dt);
        else
            updateRotation(0, 0, dt);
    }
    mHero->updateNode();
    for (const RefPtr<Ship>& opponent : mOpponents)
        opponent->updateNode();
    Hero& hero = *mHero;
    hero.setRacePosition(getPosInRaceFor(&hero));
    hero.updatePhysics(getTerrainHeightAtX(hero.position().x), dt);
    hero.adjustAngleInWater(dt);
    hero.obstacleCollision(dt);
    hero.updatePosition(dt);
    if (mIsRaceStarted)
        checkHeroLap(dt);
    updateOpponents(dt);
    updateScale();
    mTerrain->adjustAnimationsVisibility(mHero->position());
    manageSnowEffect();
}

void GameLayer::updateGameObject(float dt) {
    // The count is read on every pass: an object added during the walk is visited in the same frame.
    for (std::size_t i = 0; i < mGameObjectArray.size(); ++i) {
        // Held for the step, in case its update removes it.
        RefPtr<GameObject> object = mGameObjectArray[i];
        const bool off = isOffScreen(object->position().x);
        if (off && object->visible()) {
            object->setVisible(false);
            object->disableStuffWhenOutOfScreen();
        } else if (!off && !object->visible()) {
            object->setVisible(true);
            object->enableStuffWhenOutOfScreen();
        }
        object->update(dt);
    }
}

void GameLayer::updateProjectileAndCheckCollisions(float dt) {
    const float k = mTablet ? 2.0f : 1.0f;
    for (std::size_t i = 0; i < mProjectileArray.size(); ++i) {
        GameObject* object = mProjectileArray[i].get();
        auto* shot = object->type() == GameObject::kProjectile ? static_cast<Projectile*>(object) : nullptr;
        const GameObject* owner = shot ? shot->owner() : nullptr;
        // Spent shots, shots whose sprite or owner has left the race, go now.
        if (!shot || shot->isIncapacitated() || !shot->parent() || !shot->sprite() ||
            !shot->sprite()->parent() || !owner || !owner->parent()) {
            removeProjectile(object);
            --i;
            continue;
        }
        // Held for the step: a hit may end it.
        RefPtr<Projectile> held = shot;
        const CGRect box = shot->getTouchBox();
        const bool off = isOffScreen(shot->sprite()->position().x);
        if (off && shot->visible())
            shot->disableStuffWhenOutOfScreen();
        else if (!off && !shot->visible())
            shot->enableStuffWhenOutOfScreen();
        shot->update(dt);

        const int kind = shot->getType();
        const bool homing = kind == Projectile::kRocket || kind == Projectile::kTorpedo;
        float nearest = 1000000;
        float chance = 0;
        for (std::size_t j = 0; j < mGameObjectArray.size(); ++j) {
            GameObject* target = mGameObjectArray[j].get();
            if (target == owner || !target->hittableByProj() || target->isIncapacitated())
                continue;
            const CGRect targetBox = target->getTouchBox();
            if (box.intersectsRect(targetBox)) {
                target->handleReceivedCollision(shot);
                continue;
            }
            const float dx = targetBox.origin.x - box.origin.x;
            const float dy = targetBox.origin.y - box.origin.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (homing) {
                if (d < nearest && box.origin.x < targetBox.origin.x) {
                    const bool isTarget = target->type() == GameObject::kTarget;
                    const float ax = isTarget ? 0 : kHomingOffsetX * k;
                    const float ay = isTarget ? 0 : kHomingOffsetY * k;
                    shot->setTargetDirection({dx + ax, dy + ay});
                    chance = target->disablingChance();
                    nearest = d;
                }
            } else if (kind == Projectile::kMine && std::fabs(d) < nearest) {
                chance = target->disablingChance();
                nearest = std::fabs(d);
            }
        }
        if (nearest < kDisablingReach && (homing || kind == Projectile::kMine) &&
            !shot->hasDisablingFailed() && !shot->isDisabled() && chance > 0) {
            if (static_cast<float>(Random::rand() % 100) < chance)
                shot->setMIsDisabled(true);
            else
                shot->setMHasDisablingFailed(true);
        }
    }
}

void GameLayer::updateRotation(float tiltX, float tiltY, float dt) {
    if (!mHero)
        return;
    fRotationSpeed = mHero->rotationSpeed();
    float step = 0;
    if (std::fabs(tiltY) <= kTiltDeadZone) {
        rotationSide_ = 2;
    } else {
        const float g = tiltY < -kTiltDeadZone ? tiltY + kTiltDeadZone : tiltY - kTiltDeadZone;
        if (tiltX <= 0) {
            step = g * dt * 0.2f * 20;
            rotationSide_ = tiltY < -kTiltDeadZone ? 0 : 1;
        } else {
            step = g * dt * -0.2f * 20;
            rotationSide_ = tiltY < -kTiltDeadZone ? 1 : 0;
        }
        step /= 0.1f;
    }
    if (step > 0 && fRotationSpeed < 0)
        step = kMaxTiltStep;
    else if (step < 0 && fRotationSpeed > 0)
        step = -kMaxTiltStep;
    else if (std::fabs(step) > kMaxTiltStep)
        step = step > 0 ? kMaxTiltStep : -kMaxTiltStep;
    fRotationSpeed += step;
    if (rotationSide_ == 2)
        fRotationSpeed *= std::max(0.0f, 1 - 4 * dt);
    if (!std::isnan(fRotationSpeed))
        mHero->rotateShip(fRotationSpeed);
}

void GameLayer::updateOpponents(float dt) {
    mUpdatePosIdx = mUpdatePosIdx > 1 ? 0 : mUpdatePosIdx + 1;
    const float heroX = getHeroPosX();
    for (const RefPtr<Ship>& ref : mOpponents) {
        Ship& ship = *ref;
        auto* opponent = dynamic_cast<Opponent*>(&ship);
        if (opponent && opponent->raceOverAndShouldStop()) {
            opponent->forceLaserShutDown();
            continue;
        }
        if (mUpdatePosIdx == 0) {
            ship.setRacePosition(getPosInRaceFor(&ship));
        } else if (ship.startDelayTime() <= 0) {
            if (opponent)
                opponent->updateAI(ship.position().x - heroX);
            if (mIsRaceStarted)
                updateOpponentNewLap(&ship);
        }
        if (mUpdatePosIdx == 1)
            ship.checkCollisions();
        ship.updatePhysics(getTerrainHeightAtX(ship.position().x), dt);
        if (mUpdatePosIdx == 0) {
            if (!ship.isNotOnScreen())
                ship.adjustAngleInWater(dt);
            ship.obstacleCollision(dt);
        }
        ship.updatePosition(dt);
    }
}

void GameLayer::updateScale() {
    if (!mHero || !mTerrain)
        return;
    const int h = (mScreenH * 4) / 5;
    const float y = std::max(mHero->position().y, static_cast<float>(h));
    const float byHeight = static_cast<float>(h) / y;
    const float bySpeed = 1 - mHero->getSpeed() / 35;
    const float target = std::max(kMinScale, std::min(byHeight, bySpeed));
    mScale += (target - mScale) / kScaleEasing;
    mTerrain->setScale(mScale);
    const float heroX = mHero->position().x;
    if (!(mIsRaceStarted && mTerrain->offsetX() > heroX))
        mTerrain->setOffsetX(heroX);
    moveSky(mTerrain->offsetX() * kSkyParallax, 1 - 0.75f * (1 - mScale));
}

void GameLayer::moveSky(float offsetX, float scale) {
    mSkyOffsetX = offsetX;
    mSkyScale = scale;
    if (mSky) {
        mSky->setOffsetX(offsetX);
        mSky->setScale(scale);
    }
}

void GameLayer::manageSnowEffect() {
    if (!mPartSysContainer || !mHero)
        return;
    const float x = mHero->position().x;
    const float dx = x - mLastXPosHero;
    if (dx <= 0)
        return;
    const float w = static_cast<float>(mScreenW);
    for (VLNode* holder : {mPartSysContainer.get(), mPartSysContainer2.get()}) {
        CGPoint p = holder->position();
        p.x -= 0.2f * dx;
        if (p.x < -w)
            p.x = w;
        holder->setPosition(p);
    }
    mLastXPosHero = x;
}

void GameLayer::screenShakeTest() {
    stopAllActions();
    setPosition({0, 0});
    if (mScreenShake)
        runAction(mScreenShake.get());
}

void GameLayer::pause() {
    VLDirector* director = VLDirector::sharedDirector();
    if (director->isPaused()) {
        director->resume();
        WKLSounds::resumeAll();
    } else {
        director->pause();
        WKLSounds::pauseAll();
    }
}

void GameLayer::onExitTransitionDidStart() {
    mIsInSceneTransition = true;
    RaceLayer::onExitTransitionDidStart();
}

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

int GameLayer::currentEventType() const {
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return -1;
    const Event* event = mCurrentEvent.get();
    return event ? event->eventType() : -1;
}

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

int GameLayer::getCurrentCategory() const {
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return -1;
    const Event* event = mCurrentEvent.get();
    const EventBundle* bundle = event ? event->eventBundle() : nullptr;
    return bundle ? bundle->licenseCategory() : -1;
}

int GameLayer::getTrackName() const {
    return mTrack ? mTrack->getName() : mTrackName;
}

// ---- Laps, positions and the end of the race

void GameLayer::checkHeroLap(float dt) {
    if (mIsRaceOver || !mHero)
        return;
    Hero& hero = *mHero;
    const float length = getTerrainLenght();
    const int lap = length > 0 ? static_cast<int>(std::floor(hero.position().x / length)) : 0;
    switch (mCurrentGameMode) {
    case GameSettings::kLicenseTest:
        // The referee judges licence tests; a best-lap test still counts its laps here.
        if (const License* license = mLicense.get();
            license && license->licenseType() == 3 && hero.currentLap() < lap)
            hero.addLap();
        updateLicense(dt);
        break;
    case GameSettings::kCareerEvent:
        if (lap > hero.currentLap() || hero.isReadyForGameOver())
            updateNewHeroLap(dt, lap);
        break;
    case GameSettings::kArcade:
    case GameSettings::kArcadeAlone:
    case GameSettings::kTraining:
        if (lap > hero.currentLap())
            updateNewHeroLap(dt, lap);
        break;
    case GameSettings::kIntroRace: {
        if (lap > hero.currentLap())
            updateNewHeroLap(dt, lap);
        const float height = kIntroJumpHeight * (mTablet ? 2.0f : 1.0f);
        if (hero.getSpeed() >= kIntroJumpSpeed && hero.position().y > height)
            handleGameOver();
        break;
    }
    default:
        break;
    }
}

int GameLayer::licenseRewardFor(int gain, int goldPrize) {
    if (gain <= 0 || goldPrize <= 0)
        return 0;
    return static_cast<int>(std::trunc(static_cast<float>(gain) / 3.0f * static_cast<float>(goldPrize)));
}

void GameLayer::updateLicense(float dt) {
    LicenseManager* referee = mLicenseManager.get();
    License* license = mLicense.get();
    if (!referee || !license || !mHero || mIsRaceOver)
        return;
    Hero& hero = *mHero;
    const float time = hero.currentTimeInLap();
    const int verdict = referee->checkWinningConditions(time, dt);
    if (verdict == LicenseManager::kRunning)
        return;
    WKLSounds::stopBackGroundMusic();
    raceIsOver();
    hero.setIsGazButtonPressed(false);
    HudLayer* hud = mHudLayerRef.get();
    const bool success = verdict == LicenseManager::kPassed;
    bool newBest = false;
    if (success) {
        newBest = referee->updateLicenseData(time);
        if (newBest) {
            hero.saveGhostToBest();
            hero.threadedSaveGhost();
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(1.0f, 0, 43, false);
        }
        AchievementHandler* achievements = AchievementHandler::sharedInstance();
        achievements->refreshAchievementData(nullptr);
        achievements->updateDeferedAchievements();
        if (hud)
            hud->startVictoryAnim();
    } else {
        if (hud && time > license->timeBronze())
            hud->flashTime();
        // A first attempt leaves a ghost, even a failed one.
        if (license->getTrophy() == 0 || !hero.hasGhost()) {
            hero.saveGhostToBest();
            hero.threadedSaveGhost();
        }
    }
    hero.stopGhost();
    if (hud)
        hud->forceUpdate();
    LicenseBundle* bundle = license->licenseBundle();
    const int gain = bundle ? bundle->updateTrophy() : 0;
    // The bundle's reward is credited here, once, and saved; the window only shows it.
    if (const int reward = licenseRewardFor(gain, bundle ? bundle->goldPrize() : 0); reward > 0)
        if (GlobalDataManager* data = GlobalDataManager::existingInstance())
            if (PilotPlayer* player = data->pilotPlayer()) {
                player->addGold(reward);
                SaveQueue::sharedInstance()->submit("licence reward", [] {
                    std::lock_guard lock(GlobalDataManager::careerLock());
                    GlobalDataManager* manager = GlobalDataManager::existingInstance();
                    return !manager || manager->midgameSave();
                });
            }
    Log::info("licence %d %s in %.2f s%s, bundle trophy %+d", license->licenseId(),
              success ? "passed" : "failed", static_cast<double>(time), newBest ? " (new best)" : "", gain);
    if (hud)
        hud->licenseOver(success ? 1 : 0, time, newBest, gain);
}

int GameLayer::currentLicenseId() const {
    const License* license = mLicense.get();
    return mCurrentGameMode == GameSettings::kLicenseTest && license ? license->licenseId() : -1;
}

int GameLayer::demolitionRefill(int opponents, int heroPos) {
    // The lap's share is spread over the opponents; a race without any has nobody to spread it over.
    if (opponents <= 0)
        return kDemolitionRefillWithoutOpponents;
    return std::max(0, ((opponents - heroPos) * 70 + 70) / opponents);
}

void GameLayer::updateNewHeroLapCareer(int lap) {
    Hero& hero = *mHero;
    bool ready = hero.isReadyForGameOver();
    int refill = kLapRefill;
    const int eventType = currentEventType();
    const int n = static_cast<int>(mOpponents.size());
    if (lap < mMaxLaps && !ready) {
        if (eventType == Event::kDemolitionType) {
            forceUpdateRacersPos();
            refill = demolitionRefill(n, hero.currentPos());
        } else if (eventType == Event::kCarnageType) {
            refill = kCarnageRefill;
        }
    }
    if (eventType == Event::kEliminationsType) {
        forceUpdateRacersPos();
        const int target = n + 2 - lap;
        if (hero.currentPos() == target) {
            ready = true;
        } else if (lap < mMaxLaps) {
            for (const RefPtr<Ship>& opponent : mOpponents)
                if (opponent->currentPos() == target) {
                    opponent->eliminate();
                    // Only a racer who really dropped out is announced.
                    if (RaceHud* hud = raceHud())
                        hud->racerEliminated();
                    break;
                }
        }
    }
    if (lap >= mMaxLaps || ready) {
        handleGameOver();
        return;
    }
    hero.performActionsEndOfLap(refill);
    if (RaceHud* hud = raceHud())
        hud->updateLapLbl(hero.currentLap() + 1, mMaxLaps, eventType != Event::kEliminationsType);
}

void GameLayer::updateNewHeroLap(float, int lap) {
    if (!mHero)
        return;
    Hero& hero = *mHero;
    RaceHud* hud = raceHud();
    switch (mCurrentGameMode) {
    case GameSettings::kCareerEvent:
        updateNewHeroLapCareer(lap);
        break;
    case GameSettings::kArcade:
    case GameSettings::kArcadeAlone:
        if (lap < mMaxLaps) {
            hero.performActionsEndOfLap(mCurrentGameMode == GameSettings::kArcade ? kLapRefill : 0);
            if (hud)
                hud->updateLapLbl(hero.currentLap() + 1, mMaxLaps, true);
        } else {
            handleGameOver();
        }
        break;
    case GameSettings::kTraining:
        hero.performActionsEndOfLap(0);
        if (hud)
            hud->updateLapLbl(hero.currentLap() + 1, 1);
        break;
    case GameSettings::kIntroRace:
        if (lap < mMaxLaps) {
            hero.performActionsEndOfLap(0);
            if (hud)
                hud->updateLapLbl(hero.currentLap() + 1, 1);
        }
        break;
    default:
        break;
    }
}

void GameLayer::updateOpponentNewLap(Ship* opponent) {
    if (!opponent || opponent->ownRaceIsOver())
        return;
    const float length = getTerrainLenght();
    const int lap = length > 0 ? static_cast<int>(std::floor(opponent->position().x / length)) : 0;
    if (lap <= opponent->currentLap())
        return;
    int refill = kLapRefill;
    if (mCurrentGameMode == GameSettings::kCareerEvent) {
        const int eventType = currentEventType();
        if (eventType == Event::kDemolitionType) {
            forceUpdateRacersPos();
            refill = demolitionRefill(static_cast<int>(mOpponents.size()), mHero ? mHero->currentPos() : 1);
        } else if (eventType == Event::kCarnageType) {
            refill = kCarnageRefill;
        }
    }
    opponent->performActionsEndOfLap(refill);
    if (lap >= mMaxLaps)
        opponent->setAsRaceOver();
}

int GameLayer::getPosInRaceFor(const Ship* racer) const {
    if (!racer)
        return 0;
    const bool lastManStanding = currentEventType() == Event::kLastManStandingType;
    const float x = racer->position().x;
    auto ahead = [&](const Ship& other) {
        if (lastManStanding)
            return (other.position().x > x && other.isIncapacitated() == racer->isIncapacitated()) ||
                   (racer->isIncapacitated() && !other.isIncapacitated());
        return other.position().x > x;
    };
    int pos = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (opponent.get() != racer && ahead(*opponent))
            ++pos;
    if (mHero && mHero.get() != racer && ahead(*mHero))
        ++pos;
    return pos;
}

int GameLayer::getHeroPosInRace() const {
    return getPosInRaceFor(mHero.get());
}

int GameLayer::getKillPosInRaceFor(const Ship* racer) const {
    if (!racer)
        return 0;
    int pos = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (opponent.get() != racer && opponent->killCount() > racer->killCount())
            ++pos;
    if (mHero && mHero.get() != racer && mHero->killCount() > racer->killCount())
        ++pos;
    return pos;
}

void GameLayer::forceUpdateRacersPos() {
    for (const RefPtr<Ship>& opponent : mOpponents) {
        opponent->setRacePosition(getPosInRaceFor(opponent.get()));
        opponent->setRaceKillPosition(getKillPosInRaceFor(opponent.get()));
    }
    if (mHero) {
        mHero->setRacePosition(getPosInRaceFor(mHero.get()));
        mHero->setRaceKillPosition(getKillPosInRaceFor(mHero.get()));
    }
}

std::vector<RefPtr<Ship>> GameLayer::getArrayOfRacers() const {
    std::vector<RefPtr<Ship>> racers;
    racers.reserve(mOpponents.size() + 1);
    if (mHero)
        racers.emplace_back(mHero.get());
    racers.insert(racers.end(), mOpponents.begin(), mOpponents.end());
    return racers;
}

// Stable, so that racers the rule cannot tell apart keep their order (the player's boat first).
void GameLayer::orderByTime(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->timeAtEndOfRace() < b->timeAtEndOfRace();
    });
}

void GameLayer::orderByPos(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->currentPos() < b->currentPos();
    });
}

void GameLayer::orderByKillCount(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->killCount() > b->killCount();
    });
}

void GameLayer::orderByPosition(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->position().x > b->position().x;
    });
}

int GameLayer::getCurrentRacersCount() const {
    int count = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (!opponent->isIncapacitated())
            ++count;
    return count;
}

int GameLayer::getBestKillCount() const {
    int best = mHero ? mHero->killCount() : 0;
    for (const RefPtr<Ship>& opponent : mOpponents)
        best = std::max(best, opponent->killCount());
    return best;
}

CGPoint GameLayer::getOpponentPos(int index) const {
    const int n = static_cast<int>(mOpponents.size());
    if (index >= 0 && index < n)
        return mOpponents[std::size_t(index)]->position();
    if (index == n && mHero)
        return mHero->position();
    return CGPoint{0, 0};
}

bool GameLayer::getOpponentIncapacited(int index) const {
    const int n = static_cast<int>(mOpponents.size());
    if (index >= 0 && index < n)
        return mOpponents[std::size_t(index)]->isIncapacitated();
    if (index == n && mHero)
        return mHero->isIncapacitated();
    return false;
}

void GameLayer::handleGameOver() {
    if (mIsRaceOver)
        return;
    ++mGameOverCount;
    raceIsOver();
    endGameThread();
}

void GameLayer::raceIsOver() {
    if (!mHero)
        return;
    mHero->performActionsEndOfRace();
    if (RaceHud* hud = raceHud())
        hud->forceUpdate();
    mIsRaceOver = true;
    mHero->setAsRaceOver();
    for (const RefPtr<Ship>& opponent : mOpponents) {
        updateOpponentNewLap(opponent.get());
        opponent->setAsRaceOver();
    }
}

RaceSnapshot GameLayer::takeRaceSnapshot() const {
    RaceSnapshot snapshot;
    snapshot.gamemode = mCurrentGameMode;
    snapshot.coinCollected = mCoinCollected;
    if (mHero) {
        snapshot.position = mHero->currentPos();
        snapshot.killPosition = mHero->currentKillPos();
        snapshot.coinMultiplier = mHero->coinMultiplier();
        snapshot.toolMultiplier = mHero->toolMultiplier();
    }
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return snapshot;
    snapshot.toolDraw = platform::Random::rand();
    std::lock_guard lock(GlobalDataManager::careerLock());
    const Event* event = mCurrentEvent.get();
    if (!event)
        return snapshot;
    snapshot.hasEvent = true;
    snapshot.eventType = event->eventType();
    snapshot.prizeForGold = event->prizeForGold();
    snapshot.eventTrophyBefore = event->getTrophy();
    const int place = RaceRewards::placeFor(snapshot);
    snapshot.eventTrophyForPlace = event->getTrophyForPos(place);
    const EventBundle* bundle = event->eventBundle();
    if (!bundle)
        return snapshot;
    snapshot.hasBundle = true;
    snapshot.licenseCategory = bundle->licenseCategory();
    snapshot.bundleGoldPrize = bundle->goldPrize();
    snapshot.bundleTrophyBefore = bundle->currentTrophy();
    for (const RefPtr<Event>& other : bundle->events())
        if (other.get() != event)
            snapshot.otherEventsLowestTrophy = std::min(snapshot.otherEventsLowestTrophy, other->getTrophy());
    const GlobalDataManager* data = GlobalDataManager::existingInstance();
    snapshot.hasNextLicenseBundle = data && data->getLicenseForCategory(snapshot.licenseCategory + 1);
    return snapshot;
}

void GameLayer::endGameThread() {
    // One step on the main thread: the rewards are worked out from a snapshot of the race, every write
    // (career, boat, HUD, sound, screens) happens here, and only the save leaves for the save queue.
    if (!mHero)
        return;
    Hero& hero = *mHero;
    WKLSounds::stopBackGroundMusic();
    hero.setIsGazButtonPressed(false);
    forceUpdateRacersPos();
    // The end-race screen takes the place of a begin-race window still open.
    if (BeginRaceLayer* window = mBeginRaceLayer.get())
        window->closeLayer();
    mSnapshot = takeRaceSnapshot();
    mRewards = RaceRewards::rewardsFor(mSnapshot);
    mHasRewards = true;
    const int place = mRewards.place;
    EndRaceLayer* endRace = mEndRaceLayer.get();
    std::vector<RefPtr<RozaStats>> newRoza;

    if (mCurrentGameMode == GameSettings::kCareerEvent) {
        Event* event = mCurrentEvent.get();
        EventBundle* bundle = event ? event->eventBundle() : nullptr;
        if (event && mRewards.unlocksLicenseBundle)
            event->checkToUnlockLicenseBundle(place);
        hero.setEndGameStatsFor(place);
        hero.submitOtherLeaderboards();
        hero.submitTrackLeaderboards();
        if (AchievementHandler* achievements = AchievementHandler::sharedInstance()) {
            achievements->refreshAchievementData(&hero);
            achievements->updateDeferedAchievements();
        }
        if (mRewards.sound != RaceRewards::kNoSound)
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(1.0f, 0, mRewards.sound, false);
        {
            std::lock_guard lock(GlobalDataManager::careerLock());
            if (event) {
                event->setBestPos(place);
                event->save();
            }
            if (bundle) {
                const int delta = bundle->updateTrophy();
                if (delta != mRewards.trophyDelta)
                    Log::warning("race: the bundle's trophy moved by %d, the snapshot said %d", delta,
                                 mRewards.trophyDelta);
            }
            if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer()) {
                pilot->addGold(mRewards.totalGold());
                pilot->addTool(mRewards.toolsWon);
            }
            if (bundle)
                newRoza = EventManager::newlyUnlockedRozaFor(bundle->licenseCategory());
        }
        Log::info("race rewards: place %d, %d coins for the place, %d collected, gold %d, tools %d", place,
                  mRewards.coins, mSnapshot.coinCollected, mRewards.gold, mRewards.toolsWon);
        if (mRewards.trophy > 0)
            Log::info("race rewards: trophy %d, +%d gold", mRewards.trophy, mRewards.trophyGold);
        for (const RefPtr<RozaStats>& roza : newRoza)
            Log::info("race rewards: new boat %s", roza->rozaInfos().rozaName.c_str());
        if (endRace)
            endRace->prepareWithGameRef(this, mRewards.gold, mRewards.toolsWon, mRewards.trophy,
                                        mRewards.trophyGold, place, true, true, true);
        // The save reaches the career through the manager only: nothing of this race is touched there.
        SaveQueue::sharedInstance()->submit("end-of-race save", [] {
            // Held while the manager is used: the main thread may let it go at any time.
            std::lock_guard lock(GlobalDataManager::careerLock());
            GlobalDataManager* data = GlobalDataManager::existingInstance();
            return !data || data->endgameSave();
        });
    } else if (mCurrentGameMode == GameSettings::kArcade) {
        if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer())
            pilot->addGold(mRewards.gold);
        Log::info("race rewards: place %d, %d coins collected", place, mRewards.gold);
        if (endRace)
            endRace->prepareWithGameRef(this, 0, 0, 0, 0, place, true, false, true);
    } else if (mCurrentGameMode == GameSettings::kIntroRace) {
        hero.turnCrazyRotationOn();
        if (HudLayer* hud = mHudLayerRef.get())
            hud->runAction(
                VLSequence::actions({VLDelayTime::actionWithDuration(HudLayer::kAfterExploConvoDelay),
                                     VLCallBlock::actionWithBlock([hud] { hud->launchAfterExploConvo(); })}));
    }
    Log::info("race over: place %d, total %s", place, hero.formatTotalTime().c_str());
    if (mCurrentGameMode == GameSettings::kCareerEvent || mCurrentGameMode == GameSettings::kArcade) {
        launchVictoryForPos(place);
        if (endRace) {
            endRace->setVisible(true);
            if (mCurrentGameMode == GameSettings::kCareerEvent)
                endRace->showResult(kCareerResultsDelay, kCareerTreasureDelay, std::move(newRoza));
            else
                endRace->showResult(kArcadeResultsDelay, 0, {});
        }
    }
}

void GameLayer::createEndRaceLayer() {
    HudLayer* hud = mHudLayerRef.get();
    if (!hud || mEndRaceLayer)
        return;
    EndRaceLayer* layer = EndRaceLayer::node();
    if (!layer) {
        Log::error("race: the end-race screen cannot be built");
        return;
    }
    layer->setRaceScenes(hud->raceScenes());
    layer->setVisible(false);
    layer->setPosition({static_cast<float>(mScreenW) / 2, static_cast<float>(mScreenH) / 2});
    hud->addChild(layer, HudLayer::kEndRaceZ);
    mEndRaceLayer = layer;
}

void GameLayer::launchVictoryForPos(int place) {
    RaceHud* hud = raceHud();
    if (!hud)
        return;
    if (place >= 1 && place <= 3)
        hud->startVictoryAnim();
    hud->showTrophyFor(place);
}

// ---- Input and the start

void GameLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

bool GameLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!touch)
        return false;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    return touchBeganAt(p.x, p.y, touch);
}

void GameLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (!touch || !mIsRaceStarted)
        return;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    touchBeganAt(p.x, p.y, touch);
}

void GameLayer::vlTouchEnded(VLTouch* touch, VLEvent*) {
    if (!touch)
        return;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    touchEndedAt(p.x, p.y, touch);
}

void GameLayer::vlTouchCancelled(VLTouch* touch, VLEvent* event) {
    vlTouchEnded(touch, event);
}

bool GameLayer::touchBeganAt(float x, float y, const VLTouch* touch) {
    if (!mHero)
        return false;
    const float half = static_cast<float>(mScreenW / 2);
    const long id = touch ? touch->identifier() : kNoTouch;
    if (!mIsRaceStarted) {
        if (mHasCountdown) {
            if (!mIsInCountdown) {
                startLights();
                return true;
            }
            if (x <= half)
                return false;
            const float remaining = mPreciseTimeUntilStart - mTimeSinceLightStart;
            if (remaining > 0) {
                mStartType = kStartHeldEarly;
                mLastTouchGaz = id;
                return true;
            }
            if (remaining > -kStartWindow) {
                mStartType = kStartNone;
                if (RaceHud* hud = raceHud())
                    hud->hideLight();
                const bool claimed = pressGaz();
                if (claimed)
                    mLastTouchGaz = id;
                mHero->activateAccelerateBoost(kStrongBoost, kStrongBoostTime);
                Log::info("race: start boost %.1f/%.1f", static_cast<double>(kStrongBoost),
                          static_cast<double>(kStrongBoostTime));
                startRace();
                return claimed;
            }
            startRace();
            return false;
        }
        if (x <= half)
            return false;
        if (pressGaz()) {
            mLastTouchGaz = id;
            return true;
        }
        return false;
    }
    if (mIsRaceOver)
        return false;
    if (x > half) {
        if (pressGaz()) {
            mLastTouchGaz = id;
            return true;
        }
        return mStartedWithoutTouch;
    }
    if (mHero->hasLinkedWeapons()) {
        mHero->startShoot();
        mHero->startShootSecondary();
    } else if (mHero->hasMultipleWeapons() && x < y) {
        mHero->startShootSecondary();
    } else {
        mHero->startShoot();
    }
    return true;
}

bool GameLayer::touchEndedAt(float x, float y, const VLTouch* touch) {
    const float half = static_cast<float>(mScreenW / 2);
    auto release = [this] {
        mLastTouchGaz = kNoTouch;
        mStartedWithoutTouch = false;
        if (mIsInCountdown)
            mStartType = kStartNone;
        releaseGaz();
    };
    if (touch && touch->identifier() == mLastTouchGaz) {
        release();
        return true;
    }
    if (x > half && (mStartedWithoutTouch || !touch)) {
        release();
        return true;
    }
    if (!mIsRaceStarted || x > half || !mHero)
        return true;
    if (mHero->hasLinkedWeapons()) {
        mHero->stopShoot();
        mHero->stopShootSecondary();
    } else if (mHero->hasMultipleWeapons() && x < y) {
        mHero->stopShootSecondary();
    } else {
        mHero->stopShoot();
    }
    return true;
}

bool GameLayer::pressGaz() {
    if (!mHero || mHero->isGazButtonPressed())
        return false;
    mHero->setIsGazButtonPressed(true);
    if (!mIsRaceStarted)
        startRace();
    return true;
}

void GameLayer::releaseGaz() {
    if (mHero)
        mHero->setIsGazButtonPressed(false);
}

void GameLayer::setupControllerForLayer() {
    RootViewController* root = mViewControllerRef.get();
    if (root)
        root->setupMFIController();
    if (!mControlProfile) {
        WeakRef<GameLayer> self = this;
        mControlProfile = ControlProfile::profileWithBlock([self](bool pressed, int code) {
            if (GameLayer* layer = self.get())
                layer->handleControl(pressed, code);
        });
    }
    if (root)
        root->setControlProfile(mControlProfile.get());
}

void GameLayer::handleControl(bool pressed, int code) {
    const float w = static_cast<float>(mScreenW);
    switch (code) {
    case ControlEvent::kB:
        // The credits are left from their own screen.
        if (mCurrentGameMode == GameSettings::kCreditsRace)
            return;
        [[fallthrough]];
    case ControlEvent::kRight:
    case ControlEvent::kA:
        if (pressed && mGazPressedButton == 0) {
            const bool lightsWereOff = mHasCountdown && !mIsInCountdown && !mIsRaceStarted;
            touchBeganAt(w, 0, nullptr);
            // A press that only showed the lights holds nothing: another button may throttle next.
            if (!(lightsWereOff && mIsInCountdown))
                mGazPressedButton = code;
        } else if (code == mGazPressedButton) {
            touchEndedAt(w, 0, nullptr);
            mGazPressedButton = 0;
        }
        return;
    case ControlEvent::kY:
    case 512:
    case ControlEvent::kLeftTrigger:
    case ControlEvent::kLeftShoulder:
        if (pressed)
            touchBeganAt(w / 3, 0, nullptr);
        else
            touchEndedAt(w / 3, 0, nullptr);
        return;
    case ControlEvent::kX:
    case 256:
    case ControlEvent::kRightTrigger:
    case ControlEvent::kRightShoulder:
        if (pressed)
            touchBeganAt(w / 3, w / 3 + 1, nullptr);
        else
            touchEndedAt(w / 3, w / 3 + 1, nullptr);
        return;
    case ControlEvent::kPause:
    case 2048:
        if (pressed) {
            mGazPressedButton = 0;
            touchEndedAt(w, 0, nullptr);
            PauseMenu::PauseIfYouCanPlz(false);
        }
        return;
    default:
        return;
    }
}

void GameLayer::startLights() {
    mIsInCountdown = true;
    RaceHud* hud = raceHud();
    if (hud)
        hud->showLight();
    mPreciseTimeUntilStart = hud ? hud->startLightCountdown() : 1.0f;
    mTimeSinceLightStart = 0;
    mStartType = kStartNone;
    Log::info("race: lights on, green in %.3f s", static_cast<double>(mPreciseTimeUntilStart));
}

void GameLayer::updateCountdown(float dt) {
    mTimeSinceLightStart += dt;
    if (mPreciseTimeUntilStart - mTimeSinceLightStart >= -kStartWindow)
        return;
    if (mStartType == kStartHeldEarly && mHero) {
        mHero->activateAccelerateBoost(kWeakBoost, kWeakBoostTime);
        Log::info("race: start boost %.1f/%.1f", static_cast<double>(kWeakBoost),
                  static_cast<double>(kWeakBoostTime));
        pressGaz();
        mStartedWithoutTouch = true;
    }
    startRace();
}

void GameLayer::makeRoomForFlights() {
    // Every pixel of every boat and target may be in the air at once (revivals fly all of a boat's pixels
    // home, two boats may come back on one frame), and so may every pooled shot with an effect of its own
    // (its explosion, its trail or the fire of its hit), with the boats' own effects besides: the action
    // manager has the room for all of them before the first frame rather than when they first fly.
    constexpr std::size_t kBoatEffects = 64;
    std::size_t flying = 2 * std::size_t(Projectile::kPoolSize) + kBoatEffects;
    std::size_t boats = 0;
    for (const RefPtr<GameObject>& object : mGameObjectArray) {
        const ZozazTmxObject* pixels = nullptr;
        if (const auto* ship = dynamic_cast<const Ship*>(object.get())) {
            pixels = ship->tmxRoza();
            ++boats;
        } else if (const auto* target = dynamic_cast<const Target*>(object.get())) {
            pixels = target->target();
        }
        if (pixels)
            flying += std::size_t(std::max(pixels->zozazOriginalCount(), 0));
    }
    VLDirector::sharedDirector()->actionManager()->reserveTargets(flying);
    mProjectileArray.reserve(std::size_t(Projectile::kPoolSize));
    // The shots' batch takes every shot and every boat's fires at once without growing mid-race.
    if (VLSpriteBatchNode* shots = Projectile::GetBatchNode()) {
        const std::size_t quads =
            std::size_t(Projectile::kPoolSize) + boats * Ship::kFiresPerBoat + kBoatEffects;
        while (shots->textureAtlas()->capacity() < quads && shots->increaseAtlasCapacity()) {
        }
    }
}

void GameLayer::startRace() {
    if (mIsRaceStarted)
        return;
    WKLSounds::resumeBackGroundMusic();
    RaceHud* hud = raceHud();
    const RootViewController* root = mViewControllerRef.get();
    if (hud && !(root && root->isMFISetupped()))
        hud->getRidOfButtons();
    mIsRaceStarted = true;
    mIsInCountdown = false;
    if (hud)
        hud->hideLight();
    if (HudLayer* licenceHud = mHudLayerRef.get())
        licenceHud->closeLicenseStartWindow();
    if (mHero)
        mHero->startRace();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->fadeOutCrowdSfx();
    makeRoomForFlights();
    Log::info("race: started");
}
