#pragma once

#include "career/GameSettings.h"
#include "engine/core/base/VLTypes.h"
#include "platform/core/RefPtr.h"
#include "race/actors/RaceLayer.h"
#include "race/course/TerrainHost.h"
#include "race/course/TileInfos.h"
#include "race/session/RaceRewards.h"
#include "race/session/RaceSetupPlan.h"
#include "race/session/RaceSnapshot.h"
#include "ui/widgets/ControlProtocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VLRepeat;
class BeginRaceLayer;
class EndRaceLayer;
class Event;
class ControlProfile;
class GameObject;
class Hero;
class Opponent;
class HudLayer;
class License;
class LicenseManager;
class Pilot;
class RootViewController;
class RozaStats;
class Ship;
class Sky;
class TileWorld;
class Track;
class VLNode;
class VLTouch;
class b2World;

// One race: the course (track, water, sky), the player's boat, the opponents on their start grid, every
// other race object, the physics world and the weather, built from the race settings; and the frame that
// moves it all. The player's boat and the opponents are Ships here, of object types 1 and 2.
//
// The physics world is a container of bodies that the boats place themselves: it has no gravity and is never
// stepped. The frame clamps its time step to 0.05 s, moves the water, steers the player's boat by tilt, steps
// the boats' motion (the opponents' work spread over three frames), then the camera's zoom and the sky's
// parallax, and the snow.
//
// The race is a race: the start lights (modes 2 and 3) or the first throttle start it, touches and control
// events throttle and fire, every boat counts its laps and times, the layer ranks the boats and ends each
// mode by its rule, once.
class GameLayer : public RaceLayer, public TerrainHost, public ControlProtocol {
public:
    static constexpr float kMaxFrameTime = 0.05f;
    static constexpr float kMinScale = 0.42f;
    static constexpr float kScaleEasing = 30;
    static constexpr float kSkyParallax = 0.06f;
    static constexpr float kTiltDeadZone = 0.1f;
    static constexpr float kMaxTiltStep = 0.3f;
    // Z orders inside the course.
    static constexpr int kOpponentZ = -3;
    static constexpr int kEffectBatchZ = -2;
    static constexpr int kHeroZ = -1;
    static constexpr int kSkyZ = -3;
    // Over the race, under the HUD: the end-race screen.
    static constexpr int kEndRaceZ = 3;
    // The race starts this long after green; a throttle pressed within it gets the strong boost.
    static constexpr float kStartWindow = 0.2f;
    static constexpr float kStrongBoost = 1.5f;
    static constexpr float kStrongBoostTime = 2.0f;
    static constexpr float kWeakBoost = 0.3f;
    static constexpr float kWeakBoostTime = 0.8f;
    // Start types: none, or the throttle held since before green.
    static constexpr int kStartNone = 0;
    static constexpr int kStartHeldEarly = 3;
    // Ammunition given at each lap, and the Demolition refill of a race without opponents.
    static constexpr int kLapRefill = 20;
    static constexpr int kCarnageRefill = 50;
    static constexpr int kDemolitionRefillWithoutOpponents = 20;
    // The intro ends on a jump this high (phone points) at this speed or more.
    static constexpr float kIntroJumpHeight = 350;
    static constexpr float kIntroJumpSpeed = 18;
    // Grid spacing in phone points.
    static constexpr float kGridHero = -50;
    static constexpr float kGridSpacing = 270;
    // Each opponent sets off this long after the start, at random.
    static constexpr float kMinStartDelay = 0.15f;
    static constexpr float kMaxStartDelay = 0.35f;
    // The end-race screen: the results after this long, and the treasure window's slide.
    static constexpr float kCareerResultsDelay = 0.5f;
    static constexpr float kCareerTreasureDelay = 3.0f;
    static constexpr float kArcadeResultsDelay = 0.4f;

    // Autoreleased; null (with a log line) when the race cannot be built from the current race settings.
    [[nodiscard]] static GameLayer* layerWithHud(HudLayer* hud);
    // What a race whose plan asks for the credits shows over itself: the game's main and the lab hand the
    // credits screen in, so that the race links no menu. Unset (or null), the race runs without them.
    using CreditsLayerFactory = std::function<VLNode*(GameLayer* game)>;
    static void setCreditsLayerFactory(CreditsLayerFactory factory);
    static constexpr int kCreditsZ = 20;

    GameLayer();
    ~GameLayer() override;

    // Builds the race of the current race settings and places everything with one frame of no time. False
    // when the course or the player's boat cannot be built: nothing of the race is then left to run.
    [[nodiscard]] bool initWithHud(HudLayer* hud);
    // The race of the nine settings, through its plan.
    [[nodiscard]] bool createGameWithSettings(int gamemode, int nbLap, int nbOpponent, int trackName,
                                              RozaStats* heroRoza, License* license, const std::string& music,
                                              Event* event, bool areGunsEnabled);
    [[nodiscard]] bool applyPlan(const RaceSetupPlan& plan);
    // `count` opponents of the boat type (-1: near the player's, at random), then the grid.
    void createOpponents(int count, int rozaType, bool guns, bool revive, int skillRange);
    // The event's pilots in their boats and colours, then the grid.
    void createOpponentsWithArray(const std::vector<RefPtr<Pilot>>& pilots, bool guns, bool revive);
    // The start grid: the player's boat last, each opponent 270 points ahead of the one before.
    void adjustRozaPositions();
    void createBox2DWorld();
    void createParticleEffect();

    // ---- Race objects

    void addGameObject(GameObject* object, int z = 0) override;
    void addGameObject(GameObject* object, int z, VLNode* parent);
    void removeGameObject(GameObject* object);
    // Takes every object out of the course and tells it so, once each.
    void clearGameObjects();
    const std::vector<RefPtr<GameObject>>& getGameObjectArray() const override { return mGameObjectArray; }
    // Live projectiles, kept apart from the other objects: under the course at the z their gun asks for.
    void addProjectile(GameObject* projectile, int z) override;
    // Takes it out of the list and the course, then tells it, once.
    void removeProjectile(GameObject* projectile);
    void clearProjectiles();
    const std::vector<RefPtr<GameObject>>& projectiles() const { return mProjectileArray; }

    // ---- The frame

    void update(float dt) override;
    void updateGameObject(float dt);
    // The live shots: spent ones leave, the rest are culled, flown and tested against the race's objects;
    // rockets and torpedoes home on the nearest object ahead, and each homing shot or mine near its target
    // rolls the target's countermeasure once.
    void updateProjectileAndCheckCollisions(float dt);
    // Shots home this far ahead of a boat's box corner (phone points); on a target's corner itself.
    static constexpr float kHomingOffsetX = 10, kHomingOffsetY = 20;
    static constexpr float kDisablingReach = 300;
    void updateRotation(float tiltX, float tiltY, float dt);
    void updateOpponents(float dt);
    void updateScale();
    void manageSnowEffect();
    void screenShakeTest() override;
    // Pauses the director and every sound, or resumes them.
    void pause();
    void onExitTransitionDidStart() override;
    // The end-race screen holds the race until it has listed it: with the race's end it goes too.
    void cleanup() override;
    // Whether an object at x is far enough from the player's boat to be hidden.
    bool isOffScreen(float x) const;
    // The race's state in one number: every boat's body, speed and flags, the camera and the water.
    std::uint64_t stateHash() const;

    // ---- Laps, positions and the end of the race

    void checkHeroLap(float dt);
    // A licence test's frame: the referee's verdict, and once it is given the end of the test: the best
    // time and the ghost, the bundle's trophy and its reward (credited here, once), and the result window.
    void updateLicense(float dt);
    LicenseManager* licenseManager() const { return mLicenseManager.get(); }
    // The gold a rise of the licence bundle's trophy by `gain` is worth.
    static int licenseRewardFor(int gain, int goldPrize);
    void updateNewHeroLap(float dt, int lap);
    void updateOpponentNewLap(Ship* opponent);
    int getPosInRaceFor(const Ship* racer) const;
    int getHeroPosInRace() const;
    int getKillPosInRaceFor(const Ship* racer) const;
    void forceUpdateRacersPos();
    // The player's boat, then the opponents in order.
    std::vector<RefPtr<Ship>> getArrayOfRacers() const;
    static void orderByTime(std::vector<RefPtr<Ship>>& racers);
    static void orderByPos(std::vector<RefPtr<Ship>>& racers);
    static void orderByKillCount(std::vector<RefPtr<Ship>>& racers);
    static void orderByPosition(std::vector<RefPtr<Ship>>& racers);
    int getCurrentRacersCount() const;
    int getBestKillCount() const;
    // Index n (the opponents' count) is the player's boat; beyond it, (0, 0) and NO.
    CGPoint getOpponentPos(int index) const override;
    bool getOpponentIncapacited(int index) const override;
    int getOpponentsCount() const override { return static_cast<int>(mOpponents.size()); }
    // The ammunition a Demolition lap gives, by the player's position among n opponents.
    static int demolitionRefill(int opponents, int heroPos);
    // Ends the race once.
    void handleGameOver();
    void raceIsOver();
    void endGameThread();
    void launchVictoryForPos(int place);
    // What the end of the race is worked out from, copied now.
    RaceSnapshot takeRaceSnapshot() const;
    // The end-race screen over the HUD, hidden until the race ends; once.
    void createEndRaceLayer();
    EndRaceLayer* endRaceLayer() const { return mEndRaceLayer.get(); }
    // The snapshot and the rewards of the race's end, once it has ended.
    bool hasRewards() const { return mHasRewards; }
    const RaceSnapshot& snapshot() const { return mSnapshot; }
    const RaceRewards& rewards() const { return mRewards; }
    // How many times the race ended (1 once it has).
    int gameOverCount() const { return mGameOverCount; }

    // ---- Input and the start

    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;
    // A touch at (x, y) in GL points; `touch` null for a control event standing in for one.
    bool touchBeganAt(float x, float y, const VLTouch* touch);
    bool touchEndedAt(float x, float y, const VLTouch* touch);
    bool pressGaz();
    void releaseGaz();
    // The controls' pause. A controller's or a cabinet's lets go of the throttle and asks the pause menu,
    // which refuses before the start. The keyboard's Escape is the HUD's pause button: the throttle let go
    // once the race runs (a hold through the start lights is kept, as under a click on that button), then
    // the pause menu at any moment of the race; a race without a HUD pauses only once started.
    void pauseFromControls();
    // The control profile of the race, made once and made current; while the begin-race window or the
    // licence's start window stands over the race, that window's instead.
    void setupControllerForLayer() override;
    // A control event: throttle, fire, pause; in the credits race B and the pause press the credits' Back.
    void handleControl(bool pressed, int code);
    // What presses the Back of the screen over a race that is left rather than paused (the credits); empty,
    // B and the pause do there nothing.
    void setBackHandler(std::function<void()> back) { mBackHandler = std::move(back); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    void startRace();
    // The first touch of a race with lights.
    void startLights();
    bool isInCountdown() const { return mIsInCountdown; }
    float preciseTimeUntilStart() const { return mPreciseTimeUntilStart; }
    float timeSinceLightStart() const { return mTimeSinceLightStart; }
    int startType() const { return mStartType; }
    bool startedWithoutTouch() const { return mStartedWithoutTouch; }
    // The control codes that hold the throttle in this race: Right and A, and B but in the credits.
    int throttleControls() const;
    // The controls held now: the root view controller's, or without one those this layer's events left.
    int heldControls() const;
    // The race got its controls back (a pause ended): a throttle or a gun let go meanwhile lets go here too,
    // a throttle still down (a key, a button, a finger on the throttle half) drives again and a fire control
    // down fires.
    void resumeHeldControls();

    // ---- What the course and the race's objects ask

    b2World* world() const override { return mWorld.get(); }
    Terrain* terrain() const override { return mTerrain.get(); }
    float getTerrainHeightAtX(float x) const override;
    void bounceAtX(float x, float strength) override;
    float getHeroPosX() const override;
    bool isGameStarted() const override { return mIsRaceStarted; }
    int currentGameMode() const override { return mCurrentGameMode; }
    float heroX() const override { return getHeroPosX(); }
    void addCoin(int n) override { mCoinCollected += n; }
    License* currentLicense() const override { return mLicense.get(); }
    int currentLicenseId() const override;
    float getTerrainLenght() const override;
    int getTrackName() const override;
    int getMaxLaps() const override { return mMaxLaps; }
    int currentEventType() const override;
    RaceHud* raceHud() const override;
    // The course's tiles and pick-ups; nothing without a course.
    TileInfos getTileInfoAtPoint(CGPoint point) const;
    TileInfos getTileInfoAtPoint(CGPoint point, TileWorld* world) const override;
    void eatCoinsAt(const TileInfos& info, bool show, vlColor4F colour, TileWorld* world) override;
    Ship* heroShip() const override;
    std::span<const RefPtr<Ship>> opponentShips() const override { return mOpponents; }
    // The track's wave colour; the zero colour without a track.
    vlColor4F getTrackWaveColor(int index) const;
    // In a career event, the licence category of the event's bundle; -1 otherwise.
    int getCurrentCategory() const override;

    // ---- Accessors

    int screenW() const { return mScreenW; }
    int screenH() const { return mScreenH; }
    Sky* sky() const { return mSky.get(); }
    Hero* hero() const { return mHero.get(); }
    const std::vector<RefPtr<Ship>>& opponents() const { return mOpponents; }
    Track* currentTrack() const { return mTrack.get(); }
    HudLayer* hudLayer() const { return mHudLayerRef.get(); }
    // The begin-race window while it is open; null once it has gone (or in a race without one).
    BeginRaceLayer* beginRaceLayer() const { return mBeginRaceLayer.get(); }
    Event* currentEvent() const { return mCurrentEvent.get(); }
    const RaceSetupPlan& plan() const { return mPlan; }
    int maxLaps() const { return mMaxLaps; }
    bool isRaceOver() const override { return mIsRaceOver; }
    // The player's time in the lap when the race ended (the clock the HUD shows then); none before.
    std::optional<float> finishTimeInLap() const { return mFinishTimeInLap; }
    bool isRaceStarted() const { return mIsRaceStarted; }
    bool hasCountdown() const { return mHasCountdown; }
    int coinCollected() const { return mCoinCollected; }
    float scale() const { return mScale; }
    int rotationSide() const { return rotationSide_; }
    float rotationSpeedByTilt() const { return fRotationSpeed; }
    int updatePosIdx() const { return mUpdatePosIdx; }
    float lastXPosHero() const { return mLastXPosHero; }
    VLNode* snowContainer() const { return mPartSysContainer.get(); }
    VLNode* snowContainer2() const { return mPartSysContainer2.get(); }
    VLNode* weather() const { return mWeather.get(); }
    // Where the camera puts the sky: its x and its scale.
    float skyOffsetX() const { return mSkyOffsetX; }
    float skyScale() const { return mSkyScale; }

private:
    static CreditsLayerFactory& creditsLayerFactory();
    void makeRoomForFlights();
    // Leaves the race as if it had never been built: the objects, the course and the world go.
    void tearDown();
    // The player's boat of the plan, or boat 5 when it cannot be built.
    Hero* buildHero(RozaStats* roza);
    // The start boost once the lights' window has passed, then the start.
    void updateCountdown(float dt);
    // The player's new-lap rules of a career event.
    void updateNewHeroLapCareer(int lap);
    Opponent* buildOpponent(int rozaType, bool guns, bool revive);
    void removeOpponents();
    // Into the race, with its driving parameters and its start delay.
    void addOpponent(Opponent* opponent, int mistakeProb);
    // The racers' nodes stand where their bodies were put, and their places are worked out from there.
    void settleRacers();
    // Scrolls and zooms the sky under the camera.
    void moveSky(float offsetX, float scale);
    void startCreditsRace();
    // The HUD's contents, the begin-race window and the HUD's conversations, once the race is built.
    void createScreens(const GameSettings& settings);

    RefPtr<VLRepeat> mScreenShake;
    int mScreenW = 0;
    int mScreenH = 0;
    WeakRef<HudLayer> mHudLayerRef;
    WeakRef<BeginRaceLayer> mBeginRaceLayer;
    std::unique_ptr<b2World> mWorld;
    RefPtr<Sky> mSky;
    RefPtr<Terrain> mTerrain;
    RefPtr<Hero> mHero;
    std::vector<RefPtr<Ship>> mOpponents;
    RefPtr<Track> mTrack;
    int mTrackName = -1;
    int mMaxLaps = 0;
    RefPtr<RozaStats> mHeroRoza;
    bool mAreGunsEnabled = true;
    float mScale = 1;
    int rotationSide_ = 2;
    float fRotationSpeed = 0;
    bool mIsRaceStarted = false;
    bool mIsRaceOver = false;
    std::optional<float> mFinishTimeInLap;
    bool mHasCountdown = false;
    int mCoinCollected = 0;
    std::vector<RefPtr<GameObject>> mGameObjectArray;
    std::vector<RefPtr<GameObject>> mProjectileArray;
    WeakRef<RootViewController> mViewControllerRef;
    RefPtr<VLNode> mPartSysContainer;
    RefPtr<VLNode> mPartSysContainer2;
    RefPtr<VLNode> mWeather;
    int mCurrentGameMode = 0;
    WeakRef<Event> mCurrentEvent;
    WeakRef<License> mLicense;
    int mUpdatePosIdx = 0;
    float mLastXPosHero = 0;
    bool mIsInSceneTransition = false;
    RaceSetupPlan mPlan;
    RefPtr<LicenseManager> mLicenseManager;
    float mSkyOffsetX = 0;
    float mSkyScale = 1;
    bool mTablet = false;

    bool mIsInCountdown = false;
    float mPreciseTimeUntilStart = 0;
    float mTimeSinceLightStart = 0;
    int mStartType = kStartNone;
    bool mStartedWithoutTouch = false;
    // The touch that holds the throttle, by its identifier; kNoTouch when none does.
    static constexpr long kNoTouch = -1;
    long mLastTouchGaz = kNoTouch;
    int mGazPressedButton = 0;
    // The control codes down as this layer's events left them, for a race without the root view controller.
    int mHeldControls = 0;
    // The fingers this layer claimed and that are still down, with where they are: one resting on the
    // throttle half when the race starts or resumes drives. A fixed few, as a screen takes few fingers.
    struct HeldTouch {
        long id = kNoTouch;
        float x = 0;
    };
    static constexpr std::size_t kHeldTouches = 10;
    std::array<HeldTouch, kHeldTouches> mHeldTouches{};
    // A finger claimed at x, or one claimed before that moved there.
    void holdTouch(long id, float x);
    void letGoOfTouch(long id);
    // The touch rules of the halves and the lights; whether the touch is claimed.
    bool claimTouchAt(float x, float y, const VLTouch* touch);
    // Presses the throttle for whatever holds it now (a control, else a finger on the throttle half).
    void driveHeldThrottle();
    RefPtr<ControlProfile> mControlProfile;
    std::function<void()> mBackHandler;
    int mGameOverCount = 0;
    WeakRef<EndRaceLayer> mEndRaceLayer;
    bool mHasRewards = false;
    RaceSnapshot mSnapshot;
    RaceRewards mRewards;
};
