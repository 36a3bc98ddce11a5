/*
 * Starts a real race from command-line choices and puts a layer over it that equips the player's
 * boat, can drive it, and logs what happens. The option parsers write into static settings;
 * scene() combines them with the mode, licence and gun choices held by the course viewer, stores
 * the result as the current game in ProfileSettings, and only then builds the race and mounts the
 * equipment. While the layer is on stage a key watch counts presses and update() acts on them,
 * runs the autopilot and logs changes since the last frame. Retry and restart call scene() again,
 * so the same settings are applied to each new race.
 */
#include "tools/lab/RaceLabLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "career/ActiveSystem.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/Pilot.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/course/Terrain.h"
#include "race/session/Autopilot.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"
#include "tools/lab/CourseViewerLayer.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <charconv>

using platform::LaunchOptions;
using platform::Log;

namespace {

// Reads a whole number and leaves `out` as it was on failure, which lets callers pass a setting
// directly and keep its old value. A minus sign is accepted, a plus sign or leading space is not.
bool readInt(const std::string& text, int& out) {
    int value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end has to be compared too:
    // "12a" yields 12 but stops one short of the end and is refused. Empty text and numbers too
    // large for an int come back as a problem.
    if (problem != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

// The place in the array is the mode number parseGameMode() hands out, so the order must not
// change: "career" gives 2, "credits" 7.
constexpr std::array<const char*, 8> kModeNames{"none",  "licence",  "career", "arcade",
                                                "alone", "training", "intro",  "credits"};

} // namespace

// One instance for the whole run: the option parsers fill it before the race, and each rebuild of
// the scene reads it again.
RaceLabLayer::Settings& RaceLabLayer::settings() {
    static Settings chosen;
    return chosen;
}

bool RaceLabLayer::parseGameMode(const std::string& text, int& mode) {
    for (std::size_t i = 0; i < kModeNames.size(); ++i)
        if (text == kModeNames[i]) {
            mode = static_cast<int>(i);
            return true;
        }
    // The arcade race alone is also the solo race.
    if (text == "solo") {
        mode = 4;
        return true;
    }
    // A mode can also be given by its number. The upper bound 7 is the last index of kModeNames
    // and has to move with it.
    int number = 0;
    if (!readInt(text, number) || number < 0 || number > 7)
        return false;
    mode = number;
    return true;
}

// The table is static because the span returned only points into it. The parsers capture nothing
// and reach the choices through settings(); each returns false with `error` set when it refuses a
// value, and has then changed no setting.
std::span<const LaunchOptions::Extra> RaceLabLayer::options() {
    // Any whole number is taken: a race of a track or boat outside the tables shows how the race falls back.
    static const std::array<LaunchOptions::Extra, 9> extras{{
        {"--laps", "N", "race: the number of laps, 1 to 99 (default 3)",
         [](const std::string& value, std::string& error) {
             int laps = 0;
             if (readInt(value, laps) && laps >= 1 && laps <= 99) {
                 settings().laps = laps;
                 return true;
             }
             error = "--laps wants a number from 1 to 99, not '" + value + "'";
             return false;
         }},
        {"--track", "T", "race: the track type (default 4; one outside 0-25 falls back to 4)",
         [](const std::string& value, std::string& error) {
             // Written straight into the setting, with no range check; readInt() touches it only
             // when the whole text is a number.
             if (readInt(value, settings().track))
                 return true;
             error = "--track wants a whole number, not '" + value + "'";
             return false;
         }},
        {"--opponents", "N", "race: the number of opponents, 0 to 20 (default 5)",
         [](const std::string& value, std::string& error) {
             int count = 0;
             if (readInt(value, count) && count >= 0 && count <= 20) {
                 settings().opponents = count;
                 return true;
             }
             error = "--opponents wants a number from 0 to 20, not '" + value + "'";
             return false;
         }},
        {"--roza", "TYPE", "race: the player's boat type (default 23; one outside 0-51 falls back to 5)",
         [](const std::string& value, std::string& error) {
             if (readInt(value, settings().roza))
                 return true;
             error = "--roza wants a whole number, not '" + value + "'";
             return false;
         }},
        {"--autopilot", "",
         "race: the computer's driver races the player's boat through the player's controls",
         [](const std::string&, std::string&) {
             settings().autopilot = true;
             return true;
         }},
        {"--system", "TYPE",
         "race: mounts a charged active system on the player's boat: 1 shield, 2 boost, 3 repair, 4 area "
         "stun, 5 jump; held by the second fire control (Left Shift)",
         [](const std::string& value, std::string& error) {
             int type = 0;
             // The type is checked against the race's own table of systems, and 0 stays free to
             // mean that none was asked for.
             if (readInt(value, type) && RozaActiveSystem::isKnownType(type)) {
                 settings().system = type;
                 return true;
             }
             error = "--system wants an active-system type from 1 to 5, not '" + value + "'";
             return false;
         }},
        {"--gun", "TYPE",
         "race: mounts a full gun of the type (0 to 21) as the player's first gun; Left Ctrl fires it and G "
         "puts the next type in its place",
         [](const std::string& value, std::string& error) {
             int type = -1;
             // The gun tables decide which types exist; a negative setting means no gun, since 0
             // is a type of its own.
             if (readInt(value, type) && RozaGun::rowForGunType(type)) {
                 settings().gun = type;
                 return true;
             }
             error = "--gun wants a gun type from 0 to 21, not '" + value + "'";
             return false;
         }},
        {"--gun2", "TYPE",
         "race: mounts a full gun of the type (0 to 21) as the player's second gun (Left Shift)",
         [](const std::string& value, std::string& error) {
             int type = -1;
             if (readInt(value, type) && RozaGun::rowForGunType(type)) {
                 settings().gun2 = type;
                 return true;
             }
             error = "--gun2 wants a gun type from 0 to 21, not '" + value + "'";
             return false;
         }},
        {"--event", "CATEGORY,INDEX",
         "race: with --mode career, the career event at INDEX (from 0) of CATEGORY (0-3)",
         [](const std::string& value, std::string& error) {
             const auto comma = value.find(',');
             int category = -1;
             int index = -1;
             // "0,2" splits at its first comma into category 0 and index 2; "0,2,5" is refused
             // because "2,5" is no whole number. Both values are stored together or not at all.
             // Whether the category has that many events is checked in scene(), once the career is
             // loaded.
             if (comma != std::string::npos && readInt(value.substr(0, comma), category) &&
                 readInt(value.substr(comma + 1), index) && category >= 0 && category <= 3 && index >= 0) {
                 settings().eventCategory = category;
                 settings().eventIndex = index;
                 return true;
             }
             error = "--event wants a category 0-3 and an index from 0, as 0,2; not '" + value + "'";
             return false;
         }},
    }};
    return extras;
}

VLScene* RaceLabLayer::scene() {
    // The race runs on the career as the game's races do: loaded as the loading screen loads it (once:
    // retry and restart build this scene again), saved by the race's own save points, on leaving and when
    // the run ends.
    if (!GlobalDataManager::existingInstance())
        AppDelegate::loadStuff();
    const Settings& chosen = settings();
    const CourseViewerLayer::Settings& race = CourseViewerLayer::settings();
    Event* event = nullptr;
    // A category of 0 or more means an event was asked for. In any other mode the scene is refused
    // rather than the event being quietly ignored.
    if (chosen.eventCategory >= 0 && race.mode != GameSettings::kCareerEvent) {
        Log::error("race: --event races a career event; it wants --mode career");
        return nullptr;
    }
    if (chosen.eventCategory >= 0) {
        const EventBundle* bundle =
            GlobalDataManager::sharedInstance()->getEventForCategory(chosen.eventCategory);
        // With 3 events in the category, indices 0 to 2 pass and 3 ends here, before the array is
        // read.
        if (!bundle || chosen.eventIndex >= static_cast<int>(bundle->events().size())) {
            Log::error("race: category %d has no event %d", chosen.eventCategory, chosen.eventIndex);
            return nullptr;
        }
        event = bundle->events()[std::size_t(chosen.eventIndex)].get();
        Log::info("race: event %d '%s', type %d, track %d, %d laps, %zu pilots", event->eventId(),
                  event->name().c_str(), event->eventType(), event->trackName(), event->lapNumber(),
                  event->getPilotsArray().size());
    }
    License* licence = nullptr;
    // A negative licence number means none was chosen, and the race is then set up from the plain
    // settings further down.
    if (race.mode == GameSettings::kLicenseTest && race.licence >= 0) {
        // The career's own test, so that it has its bundle (its next test and its reward).
        for (int category = 0; category < LicenseBundle::kCategoryCount && !licence; ++category)
            if (LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category))
                for (const RefPtr<License>& test : bundle->licenses())
                    if (test->licenseId() == race.licence)
                        licence = test.get();
        // A test that is in none of the career's bundles is made from its number alone. It is
        // autoreleased, so nothing here has to release it.
        if (!licence) {
            auto* test = newAutoreleased<License>();
            if (test->initWithName(race.licence))
                licence = test;
        }
        if (licence)
            Log::info("race: licence %d '%s', type %d, track %d, bronze %.2f s", licence->licenseId(),
                      licence->name().c_str(), licence->licenseType(), licence->trackName(),
                      static_cast<double>(licence->timeBronze()));
    }
    // The current game has to be stored before the race scene is built, since SceneGame::scene()
    // is handed nothing but the two ways out. A licence test takes its own track with 1 lap and 0
    // opponents, so --laps, --track and --opponents have no effect on it; guns are on only for the
    // Target and Duel types.
    if (licence)
        ProfileSettings::sharedInstance()->setGame(
            race.mode, 1, 0, licence->trackName(), RozaStats::createRozaStatsFromType(chosen.roza), licence,
            "", nullptr,
            licence->licenseType() == License::Target || licence->licenseType() == License::Duel);
    else if (event) {
        // As the event menus start it: the event's laps, pilots, track and gun rule.
        GameSettings settings =
            GameSettings::settingsForEvent(event, RozaStats::createRozaStatsFromType(chosen.roza), "");
        // The event's own gun rule holds unless the guns were set explicitly.
        if (race.gunsGiven)
            settings.areGunsEnabled = race.guns;
        ProfileSettings::sharedInstance()->setCurrentGameSettings(settings);
    } else
        ProfileSettings::sharedInstance()->setGame(race.mode, chosen.laps, chosen.opponents, chosen.track,
                                                   RozaStats::createRozaStatsFromType(chosen.roza), nullptr,
                                                   "", nullptr, race.guns);
    // Leaving goes to the title menu; restart and retry build this scene again, with this layer over it.
    SceneGame* scene =
        SceneGame::scene({[] { return AppDelegate::mainMenuScene(); }, [] { return RaceLabLayer::scene(); }});
    // No race means no lab scene either; the null goes back to the caller.
    if (!scene)
        return nullptr;
    auto* layer = newAutoreleased<RaceLabLayer>();
    if (!layer->init())
        return nullptr;
    // Set before the layer joins the scene, because onEnter() and update() both work through it
    // and do without the race when it is null.
    layer->mRace = scene->gameLayer();
    if (chosen.autopilot)
        layer->mAutopilot = Autopilot::autopilotFor(layer->mRace);
    // Equipment goes on after the race has made its hero. As this function also serves retry and
    // restart, a new hero gets the same system again.
    if (Hero* hero = layer->mRace ? layer->mRace->hero() : nullptr; hero && chosen.system != 0)
        mountSystem(*hero, chosen.system);
    if (Hero* hero = layer->mRace ? layer->mRace->hero() : nullptr) {
        // The first gun goes on before the second, because mountGun() links a second gun to the
        // first one it finds on the boat.
        if (chosen.gun >= 0)
            mountGun(*hero, chosen.gun, false);
        if (chosen.gun2 >= 0)
            mountGun(*hero, chosen.gun2, true);
    }
    scene->addChild(layer, 100);
    return scene;
}

// Attaches the system from its catalogue entry and fills it, so that it can be used from the
// start. On failure it logs and leaves the race running without it.
void RaceLabLayer::mountSystem(Hero& hero, int type) {
    // The first of the catalogue's two systems of each type.
    const int equipmentId = kFirstActiveSystemId + 2 * (type - 1);
    // Two catalogue entries per type put type 1 at the first id, type 2 two further on and type 3
    // four further on. The RefPtr keeps the definition alive for the log line at the end.
    const RefPtr<ActiveSystem> definition = EquipmentManager::CreateActiveSystemFor(equipmentId);
    // Everything below reads hero.activeSystem(), so a failed attachment has to leave here.
    if (!definition || !hero.attachActiveSystem(definition->type(), definition->primaryValue())) {
        Log::error("race: active system %d cannot be mounted", type);
        return;
    }
    hero.activeSystem()->refillEnergyPercentage(100);
    Log::info("race: active system %d (%s) mounted, spending %g, charged to %g", type,
              definition->name().c_str(), static_cast<double>(definition->primaryValue()),
              static_cast<double>(hero.activeSystem()->currentEnergy()));
}

// Replaces the first or second gun while the race runs: the old gun is silenced and taken off, the
// new one attached, filled and, if the trigger was down, set firing. Used both while building the
// scene and for the G key.
void RaceLabLayer::mountGun(Hero& hero, int gunType, bool secondary) {
    RozaGun* old = secondary ? hero.secondaryGun() : hero.primaryGun();
    // Read before the old gun is stopped and removed; afterwards `old` may be gone and must not be
    // used.
    const bool held = old && old->triggerHeld();
    if (old) {
        // Shooting and sound are ended while the gun is still in the tree, so that neither
        // outlasts its node.
        old->stopShooting();
        old->turnOffSfx();
        old->removeFromParentAndCleanup(true);
    }
    EquipmentItem* item = EquipmentItem::equipmentItemWithId(RozaStats::weaponIdForGunType(gunType));
    if (secondary)
        hero.attachSecondaryGun(item);
    else
        hero.attachPrimaryGun(item);
    // Fetched again from the boat, since attaching creates the gun and returns nothing used here;
    // null means the item gave no gun.
    RozaGun* gun = secondary ? hero.secondaryGun() : hero.primaryGun();
    if (!gun) {
        Log::error("race: gun %d cannot be mounted", gunType);
        return;
    }
    if (secondary && hero.primaryGun() && !hero.hasLinkedWeapons())
        gun->setSecondGunRef(hero.primaryGun());
    gun->refillAmmo(100);
    // With the key still down no new press will come, so the new gun has to be started here to
    // carry on the fire.
    if (held)
        gun->startShooting();
    Log::info("race: %s gun %d (%s) mounted, %d rounds", secondary ? "second" : "first", gunType,
              RozaGun::getGunNameForType(gunType).c_str(), gun->ammo());
}

RaceLabLayer::RaceLabLayer() = default;

RaceLabLayer::~RaceLabLayer() = default;

void RaceLabLayer::onEnter() {
    VLLayer::onEnter();
    // The keyboard stands in for a cabinet: Right holds the throttle, Space or Return is A.
    if (RootViewController* root = AppDelegate::getViewController()) {
        root->turniCadeOn();
        // The race's window before the start (begin-race, licence), while it is open, holds the controller;
        // the race gets it back after.
        if (mRace)
            mRace->setupControllerForLayer();
    }
    // What the HUD shows as "All-time": the career's record for this boat and track, as loaded.
    if (const Hero* hero = mRace ? mRace->hero() : nullptr)
        Log::info("race: all-time best %s", hero->bestLapAllTime() > 0
                                                ? Tools::formatPreciseTime(hero->bestLapAllTime()).c_str()
                                                : "none");
    // G cycles the player's gun; the key is the lab's own, so it is watched beside the cabinet's.
    SDL_AddEventWatch(&RaceLabLayer::watchKeys, this);
    // Remembered so that onExit() takes off only a watch that was put on.
    mWatchingKeys = true;
    scheduleUpdate();
}

// Only counts the press and leaves the change of gun to update(), so no node is swapped in the
// middle of event handling. Key repeats are skipped: holding G down counts once. SDL ignores what
// a watch returns.
int RaceLabLayer::watchKeys(void* layer, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && !event->key.repeat && event->key.keysym.sym == SDLK_g)
        ++static_cast<RaceLabLayer*>(layer)->mGunPresses;
    return 1;
}

void RaceLabLayer::onExit() {
    // SDL keeps the bare pointer to this layer, so the watch must go before the layer does. It is
    // found by the same pair of function and pointer it was added with.
    if (mWatchingKeys)
        SDL_DelEventWatch(&RaceLabLayer::watchKeys, this);
    mWatchingKeys = false;
    VLLayer::onExit();
}

// Runs once a frame: first the gun changes, then the autopilot, then the log. Each member compared
// below holds the value last logged, so a state is written when it changes and not in every frame.
void RaceLabLayer::update(float) {
    Hero* hero = mRace ? mRace->hero() : nullptr;
    // A hero implies a race, so mRace is used without a check from here on.
    if (!hero)
        return;
    // Each press counted since the last frame moves one type on, so two quick presses skip a gun.
    // The last type is followed by 0, and a boat without a gun starts at 0 too.
    for (; mGunPresses > 0; --mGunPresses) {
        const RozaGun* gun = hero->primaryGun();
        const int next = gun && gun->gunType() >= 0 ? (gun->gunType() + 1) % RozaGun::kGunTypeCount : 0;
        mountGun(*hero, next, false);
    }
    // The gun is asked for again because the loop may have replaced it. mShotsSeen holds just 0 or
    // 1 here, whether the trigger was last seen held.
    if (const RozaGun* gun = hero->primaryGun(); gun && gun->triggerHeld() != (mShotsSeen > 0)) {
        mShotsSeen = gun->triggerHeld() ? 1 : 0;
        Log::info("race: fire %s at frame %ld, %d rounds", gun->triggerHeld() ? "held" : "released", mFrames,
                  gun->ammo());
    }
    // closeLayer() is called only until the window reports that it is closing, so it is not
    // started again in each frame of the closing. The driver already runs meanwhile.
    if (mAutopilot) {
        // A player closes the begin-race window with the first press; the driver presses nothing there.
        if (BeginRaceLayer* window = mRace->beginRaceLayer(); window && !window->isClosing())
            window->closeLayer();
        mAutopilot->drive();
    }
    // Compared after the autopilot has driven, so a throttle change it makes is logged under the
    // same frame.
    if (hero->isGazButtonPressed() != mThrottle) {
        mThrottle = hero->isGazButtonPressed();
        Log::info("race: throttle %s at frame %ld", mThrottle ? "held" : "released", mFrames);
    }
    // Stun, hull and jump are followed only while a system is mounted, as they show what it does;
    // a race without one logs none of them here.
    if (const RozaActiveSystem* system = hero->activeSystem()) {
        if (system->isActive() != mSystemOn) {
            mSystemOn = system->isActive();
            Log::info("race: active system %s at frame %ld, energy %.0f", mSystemOn ? "on" : "off", mFrames,
                      static_cast<double>(system->currentEnergy()));
        }
        int stunned = 0;
        for (const RefPtr<Ship>& opponent : mRace->opponents())
            stunned += opponent->isStunnedByAoe() ? 1 : 0;
        if (stunned != mStunned) {
            mStunned = stunned;
            Log::info("race: %d boats in the area stun at frame %ld", stunned, mFrames);
        }
        // The hull in whole percent, so that a repair shows as it puts pixels back.
        if (const Roza* roza = hero->tmxRoza(); roza && roza->zozazOriginalCount() > 0) {
            // Whole-number division rounds down: 199 pixels left of 300 give 66. The check for an
            // original count above 0 keeps this from dividing by zero.
            const int hull = roza->zozazCurrentCount() * 100 / roza->zozazOriginalCount();
            if (hull != mHull) {
                mHull = hull;
                Log::info("race: hull %d%% at frame %ld", hull, mFrames);
            }
        }
        if (hero->isAlreadyJumping() != mJumping) {
            // The landing is recorded without a log line, so that the next jump counts as a change
            // again.
            mJumping = hero->isAlreadyJumping();
            if (mJumping)
                Log::info("race: jump at frame %ld, energy %.0f", mFrames,
                          static_cast<double>(system->currentEnergy()));
        }
    }
    // Written once per completed lap, when the counter passes the highest lap seen.
    if (hero->currentLap() > mLapsSeen) {
        mLapsSeen = hero->currentLap();
        Log::info("race: lap %d in %s%s", mLapsSeen, Tools::formatPreciseTime(hero->lastLap()).c_str(),
                  hero->lastLapWasBestForRace() ? " (best of the race)" : "");
    }
    // The race stays over for the frames that follow; mOverSeen keeps the result to a single
    // entry.
    if (mRace->isRaceOver() && !mOverSeen) {
        mOverSeen = true;
        // The race's last lap ends the race rather than counting as a lap.
        Log::info("race: last lap in %s", Tools::formatPreciseTime(hero->lastLap()).c_str());
        Log::info("race: best lap %s", Tools::formatPreciseTime(hero->bestLap()).c_str());
        logFinalOrder();
    }
    // The count goes up before the test, so the first of these lines comes at frame 60, not 0. The
    // angle is turned from radians into degrees for the log.
    if (++mFrames % 60 == 0)
        Log::info(
            "race: frame %ld, boat at x %.0f y %.0f, speed %.1f, %s, zoom %.2f, camera %.0f, hull %d/%d, "
            "angle %.0f",
            mFrames, static_cast<double>(hero->position().x), static_cast<double>(hero->position().y),
            static_cast<double>(hero->getSpeed()), hero->isInWater() ? "in the water" : "in the air",
            static_cast<double>(mRace->scale()), static_cast<double>(mRace->terrain()->offsetX()),
            hero->tmxRoza() ? hero->tmxRoza()->zozazCurrentCount() : 0,
            hero->tmxRoza() ? hero->tmxRoza()->zozazOriginalCount() : 0,
            static_cast<double>(hero->getAngle()) * 57.29578);
    // Tests the count already raised above, so it falls on the same frames as the line before it,
    // and only with shots in flight. Loss and crashes are totals over all opponents.
    if (mFrames % 60 == 0 && !mRace->projectiles().empty()) {
        float lost = 0;
        int crashes = 0;
        for (const RefPtr<Ship>& opponent : mRace->opponents()) {
            lost += opponent->damageReceived();
            crashes += opponent->crashCount();
        }
        Log::info(
            "race: frame %ld, %zu shots in flight, the opponents lost %.0f pixels and crashed %d times, "
            "%d kills by the player",
            mFrames, mRace->projectiles().size(), static_cast<double>(lost), crashes, hero->killCount());
    }
}

// Sorts its own copy of the racers by time, leaving the race's lists in their order. An opponent
// keeps the number of its place in the race's list: the first opponent finishing third is logged
// as place 3, opponent 1.
void RaceLabLayer::logFinalOrder() const {
    std::vector<RefPtr<Ship>> racers = mRace->getArrayOfRacers();
    GameLayer::orderByTime(racers);
    Log::info("race: final order");
    const auto& opponents = mRace->opponents();
    int place = 0;
    for (const RefPtr<Ship>& racer : racers) {
        // A racer not found among the opponents is the player.
        const auto at = std::find(opponents.begin(), opponents.end(), racer);
        const Pilot* pilot = racer->pilotInfos();
        const std::string time = racer->formatTotalTime();
        if (at == opponents.end())
            Log::info("race:  %2d. player                %s", ++place, time.c_str());
        else
            Log::info("race:  %2d. opponent %2d %-10s %s", ++place,
                      static_cast<int>(at - opponents.begin()) + 1, pilot ? pilot->name().c_str() : "",
                      time.c_str());
    }
}
