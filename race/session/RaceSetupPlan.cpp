/*
 * Turns the race settings into a plan in three passes. The first switch on the game mode settles
 * the track, the player's boat and a working opponent count; the second uses that count to fill in
 * opponents, ammunition, shifts and the start. The closing checks then replace a track or boat
 * that cannot be raced, so they must follow both switches, and the weather comes last because it
 * depends on the track finally kept.
 */
#include "race/session/RaceSetupPlan.h"

#include "app/shell/Tools.h"
#include "career/Event.h"
#include "career/License.h"
#include "career/RozaStats.h"
#include "platform/core/Log.h"

#include <algorithm>

using platform::Log;

namespace {

// A race holds at most this many opponents (21 racers).
constexpr int kMaxOpponents = 20;
// Matched for equality alone, to hand out ammunition; nothing is range-checked against it.
constexpr int kLastEventType = 7;

// The shifts of the licence tests that start the player further along the course, by licence id.
float licenceHeroShift(int licenseType, int licenseId) {
    // Obstacle and Duel share all four ids, while Sticky has only 19. The distances are phone
    // points that planRace scales, so a Duel with id 14 starts 15000 along on a tablet.
    const bool afterObstacle = licenseType == License::Obstacle || licenseType == License::Duel;
    if (afterObstacle && licenseId == 14)
        return 7500;
    if (afterObstacle && licenseId == 17)
        return 9500;
    if (afterObstacle && licenseId == 20)
        return 10500;
    if ((afterObstacle || licenseType == License::Sticky) && licenseId == 19)
        return 8800;
    return 0;
}

} // namespace

// The range test comes first so that the map lookup is reached only with a type in range. An empty
// map name counts as no map, and the -1 used for a missing record fails at once.
bool RaceSetupPlan::isRaceableRozaType(int type) {
    return type >= 0 && type < RozaStats::kRozaTypeCount && RozaStats::tmxNameForRozaType(type).has_value() &&
           !RozaStats::tmxNameForRozaType(type)->empty();
}

RaceSetupPlan RaceSetupPlan::planRace(const GameSettings& settings, bool tablet) {
    const float k = tablet ? 2.0f : 1.0f;
    RaceSetupPlan plan;
    plan.gamemode = settings.gamemode;
    plan.maxLaps = settings.nbLap;
    plan.trackName = settings.trackName;
    plan.heroRoza = settings.heroRoza;
    plan.areGunsEnabled = settings.areGunsEnabled;
    // Borrowed pointers: the settings keep the references. Either may be null, so each is tested
    // before use.
    License* license = settings.license.get();
    Event* event = settings.event.get();
    int requested = settings.nbOpponent;
    // The clamp runs for every mode, even those that ignore the count: 25 becomes 20 and -3
    // becomes 0.
    if (requested < 0 || requested > kMaxOpponents) {
        Log::error("race: %d opponents asked for; %d raced", requested,
                   std::clamp(requested, 0, kMaxOpponents));
        requested = std::clamp(requested, 0, kMaxOpponents);
    }
    // Stays 0 in the modes that take no opponents. It is kept apart from plan.opponents because
    // the second switch decides what the count means.
    int n = 0;
    // The opponents' boat defaults to the player's.
    plan.opponentRozaType = settings.heroRoza ? settings.heroRoza->rozaInfos().rozaType : -1;

    switch (settings.gamemode) {
    case GameSettings::kLicenseTest:
        // Leaving here keeps the track and boat copied from the settings. The second switch leaves
        // early too, so such a race has no referee, targets or ghost setting.
        if (!license) {
            Log::error("race: a licence test without a licence; the settings' track and boat are raced");
            break;
        }
        plan.trackName = license->trackName();
        plan.heroRoza = license->getCurrentRoza();
        // For Target the count places no boat, since the second switch fields opponents for Duel
        // only.
        if (license->licenseType() == License::Target || license->licenseType() == License::Duel) {
            plan.opponentRozaType = license->opponentRoza();
            n = 1;
        }
        break;
    case GameSettings::kCareerEvent:
    case GameSettings::kArcade:
        plan.endRaceLayer = true;
        plan.hasCountdown = true;
        n = requested;
        break;
    case GameSettings::kArcadeAlone:
    case GameSettings::kTraining:
        break;
    case GameSettings::kIntroRace:
        n = requested;
        break;
    case GameSettings::kCreditsRace:
        // The drawn boat is not checked here; one without a map is replaced by the closing checks.
        plan.heroRoza =
            RozaStats::createRozaStatsFromType(Tools::randWithRange(0, RozaStats::kRozaTypeCount - 1));
        plan.trackName = kCreditsTrack;
        plan.hasHud = false;
        plan.creditsLayer = true;
        break;
    default:
        // kNoRace takes the default race silently, while an unknown mode logs first. Both ignore
        // the settings' laps, track, boat and opponent count.
        if (settings.gamemode != GameSettings::kNoRace)
            Log::error("race: no game mode %d; the default race is raced", settings.gamemode);
        plan.maxLaps = kDefaultLaps;
        plan.trackName = kDefaultTrack;
        plan.heroRoza = RozaStats::createRozaStatsFromType(kDefaultRoza);
        n = kDefaultOpponents;
        break;
    }

    switch (settings.gamemode) {
    case GameSettings::kLicenseTest: {
        if (!license)
            break;
        const int id = license->licenseId();
        const int type = license->licenseType();
        plan.targets = static_cast<int>(license->targetList().size());
        if (type == License::Target) {
            if (id == 4)
                plan.heroAmmo = 100;
            else if (id == 11)
                plan.heroAmmo = 40;
        } else if (type == License::Duel) {
            if (n > 0) {
                // Id 13 is the one duel against two boats, drawn from a wider skill range.
                plan.opponents = id == 13 ? 2 : n;
                plan.skillRange = id == 13 ? 70 : 30;
                plan.opponentsRevive = false;
            }
            // One entry per opponent, so an index below plan.opponents is valid here; ids not
            // named in the loop keep a shift of 0.
            plan.opponentShifts.assign(std::size_t(plan.opponents), 0);
            for (int i = 0; i < plan.opponents; ++i) {
                // For id 13 the two boats are staggered: -800 and -650 on a phone, -1600 and -1300
                // on a tablet.
                if (id == 6 || id == 12)
                    plan.opponentShifts[std::size_t(i)] = -800 * k;
                else if (id == 13)
                    plan.opponentShifts[std::size_t(i)] = (-800 + 150 * i) * k;
            }
            // The opponents are armed in every duel, the player only in these three.
            if (id == 6 || id == 12 || id == 13)
                plan.heroAmmo = 100;
            plan.opponentAmmo = 100;
        }
        plan.heroShift = licenceHeroShift(type, id) * k;
        plan.licenseReferee = true;
        plan.prepareGhost = true;
        break;
    }
    case GameSettings::kCareerEvent:
        // The requested count only switches opponents on; the event's pilots set the number, so 5
        // requested with 8 pilots gives 8. At 0 the start window, the crowd and the ghost setting
        // are skipped as well.
        if (n > 0) {
            if (event) {
                plan.opponents = std::min(static_cast<int>(event->getPilotsArray().size()), kMaxOpponents);
                plan.opponentsFromEvent = true;
                if (event->eventType() == 2) {
                    plan.opponentsRevive = false;
                    plan.heroCanRevive = false;
                }
                if (event->eventType() == kLastEventType) {
                    plan.heroAmmo = 50;
                    plan.opponentAmmo = 50;
                }
            } else {
                Log::error("race: a career event without an event; raced without opponents");
            }
            plan.beginWindow = true;
            plan.crowd = true;
            // An explicit false, unlike the unset value, which would leave the ghost recording as
            // it was.
            plan.prepareGhost = false;
        }
        break;
    case GameSettings::kArcade:
        plan.opponents = n;
        // Overrides the player's own boat type set as the default above, so that opponents are
        // drawn near it instead.
        plan.opponentRozaType = -1;
        plan.skillRange = 90;
        break;
    case GameSettings::kArcadeAlone:
        break;
    case GameSettings::kTraining:
        plan.prepareGhost = true;
        break;
    case GameSettings::kIntroRace:
        plan.heroCanRevive = false;
        plan.opponents = n;
        plan.opponentRozaType = -1;
        plan.skillRange = 60;
        break;
    case GameSettings::kCreditsRace:
        plan.heroAmmo = 100;
        plan.heroThrottle = true;
        plan.startsBySelf = true;
        break;
    // Reached by the same modes as the first switch's default, so n is kDefaultOpponents here.
    default:
        plan.opponents = n;
        plan.opponentRozaType = -1;
        plan.skillRange = 70;
        break;
    }

    // Checked only now because a licence may have replaced the settings' track; 0 is a valid
    // track.
    if (plan.trackName < 0 || plan.trackName > kLastTrack) {
        Log::error("race: no track %d; track %d is raced", plan.trackName, kDefaultTrack);
        plan.trackName = kDefaultTrack;
    }
    const int heroType = plan.heroRoza ? plan.heroRoza->rozaInfos().rozaType : -1;
    if (!plan.heroRoza || !isRaceableRozaType(heroType)) {
        Log::error("race: boat %d cannot race (%s); boat %d is raced", heroType,
                   plan.heroRoza ? "no such boat or no map" : "no boat record", kDefaultRoza);
        plan.heroRoza = RozaStats::createRozaStatsFromType(kDefaultRoza);
    }
    // Read again rather than reusing heroType, which may still name the boat just rejected. The
    // type has to match the record that is raced.
    plan.heroRozaType = plan.heroRoza ? plan.heroRoza->rozaInfos().rozaType : kDefaultRoza;
    // -1 is a choice of its own, not a bad type, so it must skip the check.
    if (plan.opponentRozaType != -1 && !isRaceableRozaType(plan.opponentRozaType)) {
        Log::error("race: opponent boat %d cannot race; boat %d is raced", plan.opponentRozaType,
                   kDefaultRoza);
        plan.opponentRozaType = kDefaultRoza;
    }
    // A bad track has already become kDefaultTrack, which has neither snow nor rain.
    if (plan.trackName == kSnowTrack)
        plan.weather = Weather::Snow;
    else if (plan.trackName == kRainTrack)
        plan.weather = Weather::Rain;
    return plan;
}
