/*
 * Builds a race from its settings: the settings become a RaceSetupPlan, and applyPlan turns that
 * into world, water, sky, boats, referee and weather. The order matters, since the boats are
 * placed on a terrain that needs the physics world, and places can be worked out only once the
 * racers stand on the grid. createScreens then puts the windows and the HUD on top, reading the
 * stored plan, so it belongs after a successful applyPlan. Boats that cannot be built are replaced
 * by a default one.
 */
#include "race/session/GameLayer.h"

#include "app/shell/GameKitManager.h"
#include "app/shell/Tools.h"
#include "app/sounds/WKLSounds.h"
#include "career/Event.h"
#include "career/License.h"
#include "career/Pilot.h"
#include "career/PilotNpc.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/TargetStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLEaseElastic.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/Ship.h"
#include "race/actors/Target.h"
#include "race/course/QVParticleRain.h"
#include "race/course/QVParticleSnow.h"
#include "race/course/Sky.h"
#include "race/course/Terrain.h"
#include "race/course/Track.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseManager.h"

#include <algorithm>
#include <box2d/box2d.h>

using platform::Log;
using platform::Random;

bool GameLayer::createGameWithSettings(int gamemode, int nbLap, int nbOpponent, int trackName,
                                       RozaStats* heroRoza, License* license, const std::string& music,
                                       Event* event, bool areGunsEnabled) {
    const GameSettings settings = GameSettings::settingsFor(gamemode, nbLap, nbOpponent, trackName, heroRoza,
                                                            license, music, event, areGunsEnabled);
    // Stored before applyPlan runs, which reads mLicense for the targets and the referee.
    mLicense = license;
    // The race's event is the one the settings hold now, as the menus stored it.
    mCurrentEvent = ProfileSettings::sharedInstance()->currentGameSettings().event;
    // The event passed in is the fallback when the profile's settings hold none.
    if (!mCurrentEvent)
        mCurrentEvent = event;
    return applyPlan(RaceSetupPlan::planRace(settings, mTablet));
}

// Returns false when the terrain or the hero cannot be built, leaving what was made up to then in
// place. A missing sky, target, opponent or credits layer does not stop the setup.
bool GameLayer::applyPlan(const RaceSetupPlan& plan) {
    mPlan = plan;
    mMaxLaps = plan.maxLaps;
    mTrackName = plan.trackName;
    mHeroRoza = plan.heroRoza;
    mAreGunsEnabled = plan.areGunsEnabled;
    mCurrentGameMode = plan.gamemode;
    mHasCountdown = plan.hasCountdown;
    // Dropping the reference is what makes a race run without a HUD: createScreens and
    // createParticleEffect both return early on a null one.
    if (!plan.hasHud)
        mHudLayerRef = nullptr;
    // An existing world is kept, so applying a plan does not replace the one that earlier bodies
    // belong to.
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

    // buildHero may replace mHeroRoza with the default boat, so the member, not plan.heroRoza,
    // describes the boat afterwards.
    Hero* hero = buildHero(mHeroRoza.get());
    if (!hero)
        return false;
    mHero = hero;
    addGameObject(hero, kHeroZ);
    // The boats' shared batches stand in this course, whichever race made them.
    if (VLSpriteBatchNode* effects = Ship::GetEffectBatchNode()) {
        // The batch is taken from whichever parent it had before it is added here. The false asks
        // for no cleanup, as the node goes on being used.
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
                // The stored y is an offset from the water, not an absolute height: with water at
                // 120 under the target and y = 30, it stands at 150.
                target->setPosition({at.x, getTerrainHeightAtX(at.x) + at.y});
            }
    hero->setCanRevive(plan.heroCanRevive);
    if (plan.heroThrottle)
        hero->setIsGazButtonPressed(true);

    // Opponents come either from the event's pilots or from a plain count, not both. An event plan
    // without an event leaves the race without opponents.
    if (plan.opponentsFromEvent) {
        if (Event* event = mCurrentEvent.get())
            createOpponentsWithArray(event->getPilotsArray(), mAreGunsEnabled, plan.opponentsRevive);
    } else if (plan.opponents > 0) {
        createOpponents(plan.opponents, plan.opponentRozaType, mAreGunsEnabled, plan.opponentsRevive,
                        plan.skillRange);
    }
    // Stops at the shorter list, so extra shifts are ignored and opponents without one keep their
    // grid place.
    for (std::size_t i = 0; i < mOpponents.size() && i < plan.opponentShifts.size(); ++i)
        mOpponents[i]->shiftInitialPosByX(plan.opponentShifts[i]);
    // The guns start empty; the plan gives some races their first load.
    if (plan.heroAmmo > 0)
        hero->refillAmmo(plan.heroAmmo);
    if (plan.opponentAmmo > 0)
        for (const RefPtr<Ship>& opponent : mOpponents)
            opponent->refillAmmo(plan.opponentAmmo);
    if (plan.heroShift != 0) {
        // Done after the opponents are created, because adjustRozaPositions shifts the hero too.
        // mLastXPosHero is set to the same value so that it agrees with the new start.
        hero->shiftInitialPosByX(plan.heroShift);
        mLastXPosHero = plan.heroShift;
    }
    if (plan.licenseReferee) {
        if (License* license = mLicense.get()) {
            mLicenseManager = RefPtr<LicenseManager>::make();
            // A referee that cannot take the licence is dropped, and updateLicense then returns at
            // once for lack of one.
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
    // The start is an action on this layer, so the setup finishes first and startCreditsRace runs
    // after the delay.
    if (plan.startsBySelf)
        runAction(VLSequence::actions({VLDelayTime::actionWithDuration(RaceSetupPlan::kCreditsStartDelay),
                                       VLCallBlock::actionWithBlock([this] { startCreditsRace(); })}));

    if (plan.creditsLayer) {
        const CreditsLayerFactory& factory = creditsLayerFactory();
        if (VLNode* credits = factory ? factory(this) : nullptr)
            addChild(credits, kCreditsZ);
        else
            Log::warning("race: the credits race runs without its credits");
    }

    terrain->finalizeCreation();
    // Every racer has its place from the start: the mini-map and the begin-race window read them.
    settleRacers();
    // Last of the building steps; it reads mPlan.weather and needs the HUD as parent for the
    // weather.
    createParticleEffect();
    Log::info("race: mode %d, track %d, %d laps, boat %d, %zu opponents, %s", mCurrentGameMode, mTrackName,
              mMaxLaps, plan.heroRozaType, mOpponents.size(), mAreGunsEnabled ? "guns" : "no guns");
    return true;
}

void GameLayer::createScreens(const GameSettings& settings) {
    HudLayer* hud = mHudLayerRef.get();
    if (!hud)
        return;
    // Works on a copy, so the caller's settings stay as they are while the HUD is given the mode
    // the plan chose.
    GameSettings shown = settings;
    shown.gamemode = mCurrentGameMode;
    if (mPlan.beginWindow && !mOpponents.empty()) {
        std::vector<RefPtr<Ship>> racers = getArrayOfRacers();
        // Furthest along the grid comes first. The raw pointers in infos stay valid because the
        // racers list holds references until the window has been made.
        orderByPosition(racers);
        std::vector<RacerInfo*> infos;
        infos.reserve(racers.size());
        for (const RefPtr<Ship>& racer : racers)
            infos.push_back(racer.get());
        if (BeginRaceLayer* window = BeginRaceLayer::layerWithRacersList(infos, this)) {
            const float k = mTablet ? 2.0f : 1.0f;
            const float w = static_cast<float>(mScreenW);
            const float h = static_cast<float>(mScreenH);
            // Starts beyond the right edge and slides to the middle: on a screen 1000 wide, with a
            // window 400 wide and k = 1, x goes from 1410 to 500.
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

// Tries the chosen boat, then the default one. If that fails too the result is null, and applyPlan
// gives up.
Hero* GameLayer::buildHero(RozaStats* roza) {
    if (Hero* hero = Hero::heroWithRoza(roza, this, mAreGunsEnabled))
        return hero;
    Log::error("race: the player's boat cannot be built; boat %d is raced", RaceSetupPlan::kDefaultRoza);
    mHeroRoza = RozaStats::createRozaStatsFromType(RaceSetupPlan::kDefaultRoza);
    return Hero::heroWithRoza(mHeroRoza.get(), this, mAreGunsEnabled);
}

// Has the same fallback as buildHero, but here a second failure just costs one opponent: the
// callers skip a null.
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
        // Removed from the layer while the list still holds a reference, so the boat is alive for
        // destroyBody.
        removeGameObject(old.get());
        old->destroyBody();
    }
    mOpponents.clear();
}

// Shared last step for opponents of both kinds. The start delay is drawn separately for each boat,
// so they do not all set off together.
void GameLayer::addOpponent(Opponent* opponent, int mistakeProb) {
    mOpponents.emplace_back(opponent);
    addGameObject(opponent, kOpponentZ);
    opponent->initAI(mistakeProb);
    opponent->setStartDelayTime(Tools::frandWithRange(kMinStartDelay, kMaxStartDelay));
}

// Replaces the present opponents instead of adding to them. A boat that cannot be built is
// skipped, so there may be fewer than count.
void GameLayer::createOpponents(int count, int rozaType, bool guns, bool revive, int skillRange) {
    removeOpponents();
    // A range of at least 1 keeps the remainder below from dividing by zero.
    const int range = std::max(1, skillRange);
    for (int i = 0; i < count; ++i) {
        // With -1 a new random type is drawn for each opponent; any other value is used for all of
        // them.
        const int type = rozaType == -1 ? Roza::getRandomRozaWithinRange() : rozaType;
        Opponent* opponent = buildOpponent(type, guns, revive);
        if (!opponent)
            continue;
        // A skillRange of 20 gives remainders 0 to 19 and so values from 100 down to 81; a range
        // of 1 gives 100 each time.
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

// Makes one opponent per non-null pilot, in the order of the list, so the pilots' order is also
// the grid order.
void GameLayer::createOpponentsWithArray(const std::vector<RefPtr<Pilot>>& pilots, bool guns, bool revive) {
    removeOpponents();
    for (const RefPtr<Pilot>& pilot : pilots) {
        if (!pilot)
            continue;
        // Null for a pilot that is not a PilotNpc. Such a pilot gets the default boat below and a
        // mistakeProb of 0.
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

// Sets up the starting grid, the hero at kGridHero and each opponent one more kGridSpacing along.
// If these were 100 and 50, the first two opponents would stand at 150 and 200, or at 300 and 400
// on a tablet.
void GameLayer::adjustRozaPositions() {
    const float k = mTablet ? 2.0f : 1.0f;
    if (mHero)
        mHero->shiftInitialPosByX(kGridHero * k);
    for (std::size_t i = 0; i < mOpponents.size(); ++i) {
        Ship* opponent = mOpponents[i].get();
        const float g = (kGridHero + kGridSpacing * static_cast<float>(i + 1)) * k;
        // Only x is changed here; y is kept until settleRacers updates the node.
        opponent->setPosition({g, opponent->position().y});
        opponent->shiftInitialPosByX(g);
    }
    settleRacers();
}

// All nodes are updated before the places are computed, since a place depends on the positions of
// the other boats as well.
void GameLayer::settleRacers() {
    if (mHero)
        mHero->updateNode();
    for (const RefPtr<Ship>& opponent : mOpponents)
        opponent->updateNode();
    forceUpdateRacersPos();
}

void GameLayer::createBox2DWorld() {
    // Zero gravity: the Box2D world pulls on no body by itself, so any fall has to come from
    // forces or velocities applied elsewhere.
    mWorld = std::make_unique<b2World>(b2Vec2(0, 0));
}

// Weather hangs under the HUD, so a race without one has none, whatever the plan says.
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
        // Rain uses a single system; the two holders below are made for snow only and stay unset
        // here.
        return;
    }
    mPartSysContainer = VLNode::node();
    mPartSysContainer2 = VLNode::node();
    mPartSysContainer->setPosition({0, 0});
    // The second holder sits exactly one screen width to the right of the first, so the two snow
    // systems lie side by side. Each holder is added even if its snow cannot be made.
    mPartSysContainer2->setPosition({static_cast<float>(mScreenW), 0});
    for (VLNode* holder : {mPartSysContainer.get(), mPartSysContainer2.get()}) {
        mWeather->addChild(holder);
        if (QVParticleSnow* snow = QVParticleSnow::particleWithTotalParticles(300)) {
            holder->addChild(snow);
            snow->resetSystem();
        }
    }
}
