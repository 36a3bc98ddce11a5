/*
 * Prints the career as text: the definitions of boats, equipment and pilots, and the current
 * profile's progress, events, licence tests and stored keys. Small formatters turn ids,
 * attributes, times and trophies into strings, and the print functions walk the tables and put
 * those strings into lines. The functions that read the player's career hold the career lock from
 * before they fetch the GlobalDataManager until they return. The listings of boats, equipment and
 * pilots open an autorelease pool for each row, so temporary objects do not pile up over a long
 * table.
 */
#include "tools/lab/LabCareerDump.h"

#include "app/settings/GlobalSettings.h"
#include "career/ActiveSystem.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/League.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PassiveSystem.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "career/TargetStats.h"
#include "career/Weapon.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "race/course/Track.h"
#include "race/surface/TrackData.h"
#include "tools/lab/LabDump.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

using platform::PropertyValue;

namespace {

// A class outside the four prints "?", so one odd value does not end the dump.
const char* className(int rozaClass) {
    switch (rozaClass) {
    case RozaStats::kClassC:
        return "C";
    case RozaStats::kClassB:
        return "B";
    case RozaStats::kClassA:
        return "A";
    case RozaStats::kClassS:
        return "S";
    default:
        return "?";
    }
}

// Indexed by category number, both for a boat's slots and for an equipment definition. The order
// has to follow the category numbers, and the table has to cover Equipment::kCategoryCount
// entries.
const char* const kCategoryNames[] = {"brake", "engine", "body", "weapon", "active", "passive"};

std::string attributes(const RozaAttributes& a) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g, %g)", a.topSpeed, a.acceleration, a.braking,
                  a.downforce, a.armor);
    return text;
}

// The order is the one announced for guns in the heading of printEquipment.
std::string gun(const GunAttributes& g) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", g.damage, g.rate, g.range, g.ammo);
    return text;
}

// A text on one line, its line breaks shown as "\n".
std::string oneLine(const std::string& text) {
    // Only line breaks are rewritten. A quotation mark or backslash inside the text passes
    // unchanged, so the result is for reading and cannot be parsed back reliably.
    std::string line = "\"";
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line + "\"";
}

// A boat type with its name, or "none".
std::string boatName(int rozaType) {
    // Valid types run from 0 to kRozaTypeCount - 1. Checking first means no boat is created for a
    // number outside them: -1 prints as "-1 (none)".
    if (rozaType < 0 || rozaType >= RozaStats::kRozaTypeCount)
        return std::to_string(rozaType) + " (none)";
    // The boat is created only for its name. The returned string is complete before the pool is
    // destroyed, so nothing in it depends on the boat.
    AutoreleasePool pool;
    return std::to_string(rozaType) + " \"" +
           RozaStats::createRozaStatsFromType(rozaType, false, false)->rozaInfos().rozaName + "\"";
}

// A best time, or "-" for none.
std::string lap(float seconds) {
    // Written as a negated comparison so that a NaN also counts as no time; "seconds <= 0" would
    // let it through. So 0 and kNoTime give "-", and 83.456 gives "83.46".
    if (!(seconds > 0) || seconds >= BestTimesDictionary::kNoTime)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(seconds));
    return text;
}

// Serves both a single record and the sum over all boats in printProfile. A text too long for the
// buffer is cut by snprintf and does not run past it.
std::string counts(const BestStat& stat) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "races %d, victories %d, podiums %d, kills %d, crashes %d, played %.1f s", stat.nbRace(),
                  stat.nbVictory(), stat.nbPodium(), stat.kill(), stat.crash(), double(stat.timePlayed()));
    return text;
}

// The comma goes before each id except the first, told by the list still being empty: 3 and 7 give
// "3, 7". No ids give an empty text, so callers add their own brackets or a word such as "none".
std::string idList(const std::vector<int>& ids) {
    std::string list;
    for (int id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

// A track type with its name.
std::string trackName(int type) {
    return std::to_string(type) + " \"" + Track::getTrackNameForType(type) + "\"";
}

// A trophy with its name: none, bronze, silver or gold.
std::string trophy(int value) {
    // The range test guards the array index. A 2 prints as "2 (silver)", while a 5 prints as the
    // bare number.
    const char* const names[] = {"none", "bronze", "silver", "gold"};
    return std::to_string(value) + (value >= 0 && value <= 3 ? std::string(" (") + names[value] + ")" : "");
}

// The names the event menus show for the event types.
std::string eventTypeName(int type) {
    // The position in the array is the event type, so the order matters, and the bound of 8 has to
    // change with the number of names. Type 8 prints as "no type (8)".
    const char* const names[] = {"Cup",       "Eliminations", "Last Man Standing", "Demolition",
                                 "Ceasefire", "Championship", "Endurance",         "Carnage"};
    return type >= 0 && type < 8 ? names[type] : "no type (" + std::to_string(type) + ")";
}

std::string licenceTypeName(int type) {
    // Indexed by licence type in the same way as the event names. Type 6 keeps its place with "?",
    // because removing the entry would shift "duel" from 7 to 6.
    const char* const names[] = {"braking", "figure",   "sticky", "best lap",
                                 "target",  "obstacle", "?",      "duel"};
    return type >= 0 && type < 8 ? names[type] : "no type (" + std::to_string(type) + ")";
}

void printEvent(std::FILE* out, const Event& event) {
    std::string opponents;
    // Each opponent appears as its id and quoted name, since the id is what printPilots lists.
    for (const RefPtr<Pilot>& pilot : event.getPilotsArray())
        opponents += std::string(opponents.empty() ? "" : ", ") + std::to_string(pilot->getPilotID()) +
                     " \"" + pilot->name() + "\"";
    std::fprintf(out, "  %2d \"%s\" %s, %d laps, prize %d, track %s\n", event.eventId(), event.name().c_str(),
                 eventTypeName(event.eventType()).c_str(), event.lapNumber(), event.prizeForGold(),
                 trackName(event.trackName()).c_str());
    // The number comes from the event and the names from its pilot array. These are separate
    // sources, so an event can show a count and still say "none named".
    std::fprintf(out, "     %d opponents: %s\n", event.opponentNumber(),
                 opponents.empty() ? "none named" : opponents.c_str());
    // The description goes through oneLine because a line break in it would split the row.
    std::fprintf(out, "     %s; locked %s, best position %d, trophy %s, best time %s\n",
                 oneLine(event.description()).c_str(), yesNo(event.isLocked()), event.posBest(),
                 trophy(event.getTrophy()).c_str(), lap(event.bestTime()).c_str());
}

void printLicence(std::FILE* out, const License& test) {
    std::string boats;
    for (const RefPtr<RozaStats>& boat : test.rozaList()) {
        std::vector<int> weapons;
        // Slot category 3 is "weapon" in kCategoryNames; only the guns of a test's boats are
        // listed.
        for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(3)->equipmentArray())
            weapons.push_back(item->equipId());
        boats += std::string(boats.empty() ? "" : ", ") + boatName(boat->rozaInfos().rozaType) +
                 " (weapons " + (weapons.empty() ? std::string("none") : idList(weapons)) + ")";
    }
    std::fprintf(out, "  %2d \"%s\" %s, track %s\n", test.licenseId(), test.nonLocalizedName().c_str(),
                 licenceTypeName(test.licenseType()).c_str(), trackName(test.trackName()).c_str());
    std::fprintf(out, "     boats %s\n", boats.empty() ? "none" : boats.c_str());
    // The line is left open, without a line break, because the stop zone and the opponent below
    // may still be added to it.
    std::fprintf(out, "     medal times %g / %g / %g, final distance %g", double(test.timeBronze()),
                 double(test.timeSilver()), double(test.timeGold()), double(test.finalDistance()));
    // A negative minimal distance means the test has no stop zone, while 0 is a real start. With a
    // minimal distance of 90 and a final one of 100 the line adds "stop zone 90-100".
    if (test.minimalDistance() >= 0)
        std::fprintf(out, ", stop zone %g-%g", double(test.minimalDistance()), double(test.finalDistance()));
    // Here 0 or less prints no opponent, although boatName itself accepts 0 as a boat type.
    if (test.opponentRoza() > 0)
        std::fprintf(out, ", opponent %s", boatName(test.opponentRoza()).c_str());
    std::fprintf(out, "\n");
    // Besides leaving out an empty row, this test makes front() valid below. The map and the hit
    // points are taken from the first target only and printed once for the whole list.
    if (!test.targetList().empty()) {
        std::string targets;
        for (const RefPtr<TargetStats>& target : test.targetList()) {
            char text[96];
            std::snprintf(text, sizeof text, "%s(%g, %g)", targets.empty() ? "" : ", ",
                          double(target->startPosition().x), double(target->startPosition().y));
            targets += text;
        }
        std::fprintf(out, "     targets %s, map %s, hit points %g\n", targets.c_str(),
                     test.targetList().front()->tmxName().c_str(), double(test.targetList().front()->hp()));
    }
    std::fprintf(out, "     %s; tip %s\n", oneLine(test.description()).c_str(), oneLine(test.tip()).c_str());
    std::fprintf(out, "     locked %s, best time %s, medal %s\n", yesNo(test.isLocked()),
                 lap(test.timeBest()).c_str(), trophy(test.getTrophy()).c_str());
}

} // namespace

void printBoats(std::FILE* out) {
    std::fprintf(out,
                 "boat types, profile %d (attributes: top speed, acceleration, braking, downforce, armor)\n",
                 GlobalSettings::sharedInstance()->currentProfile());
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        AutoreleasePool pool;
        // Read before the boat is created, so the row shows what storage held beforehand even if
        // creating the boat writes the key. The type number sits in the middle of the key: type 4
        // is read from "cro4ute".
        const platform::PropertyValue stored =
            CloudUserDefaults::objectForKey("cro" + std::to_string(type) + "ute");
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        const RozaInfos& infos = boat->rozaInfos();
        const UnlockingCriteria& unlock = boat->unlockCriteria();
        std::fprintf(out, "%2d \"%s\" class %s, %d gold, base %s\n", type, infos.rozaName.c_str(),
                     className(infos.rozaClass), infos.goldValue, attributes(boat->baseAttributes()).c_str());
        // Only a stored Bool counts as a lock. A missing key or another kind of value prints
        // "none", which keeps "never stored" apart from a stored false.
        const char* storedLock =
            stored.type() == platform::PropertyValue::Type::Bool ? yesNo(stored.toBool()) : "none";
        // Three answers about the lock stand side by side: the starting rule for the type, the
        // value in storage, and what the boat object reports now. Comparing them shows where a
        // wrong lock comes from.
        std::fprintf(
            out,
            "   locked at first creation %s, stored lock %s, locked %s, unlock %d of trophy %d, weapons "
            "linked %s\n",
            yesNo(RozaStats::lockedAtFirstCreation(type)), storedLock, yesNo(boat->isLocked()),
            unlock.nbOfTrophyToUnlock, unlock.trophyType, yesNo(infos.weaponAreLinked));
        std::fprintf(out, "   map %s, sprite %s\n", infos.rozaTmxName.c_str(),
                     RozaStats::spriteNameForRozaType(type).c_str());
        std::fprintf(out, "   default equipment %s\n",
                     idList(RozaStats::defaultEquipmentForRozaType(type)).c_str());
        // The categories are printed in number order, and one without equipment still appears, as
        // an empty pair of brackets, so the rows of different boats can be compared.
        std::string slots;
        for (int category = 0; category < Equipment::kCategoryCount; ++category) {
            std::vector<int> ids;
            for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray())
                ids.push_back(item->equipId());
            slots += std::string(category ? ", " : "") + kCategoryNames[category] + " [" + idList(ids) + "]";
        }
        std::fprintf(out, "   slots %s\n", slots.c_str());
        std::fprintf(out, "   totals %s, full upgrades add %s\n", attributes(boat->getTotalStats()).c_str(),
                     attributes(boat->getMaxUpgradeStats()).c_str());
    }
}

void printEquipment(std::FILE* out) {
    std::fprintf(out,
                 "equipment (steps: top speed, acceleration, braking, downforce, armor; guns: damage, rate, "
                 "range, ammo)\n");
    int count = 0;
    // The ids have gaps, so the whole range below kIdLimit is tried and an id without a category
    // is passed over before an item is created for it.
    for (int id = 0; id < EquipmentManager::kIdLimit; ++id) {
        if (EquipmentManager::categoryFor(id) < 0)
            continue;
        AutoreleasePool pool;
        EquipmentItem* item = EquipmentItem::equipmentItemWithId(id);
        // An id can have a category and still no definition. The count goes up only after this
        // test, so the total at the end equals the number of entries printed.
        const Equipment* equipment = item->fetchEquipment();
        if (!equipment)
            continue;
        ++count;
        const vlColor3B colour = Equipment::colorForRarity(equipment->rarity());
        // Looks the icon up by name only to learn whether a frame exists; an icon without one is
        // marked in the row.
        const bool drawn = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(equipment->icon());
        std::fprintf(out, "%5d %-7s \"%s\" rarity %d (%d, %d, %d), icon %s%s, cost %d, max %d\n", id,
                     kCategoryNames[equipment->category()], equipment->name().c_str(), equipment->rarity(),
                     colour.r, colour.g, colour.b, equipment->icon().c_str(),
                     drawn ? "" : " (not in the art)", equipment->upgradeCost(),
                     equipment->maxNumberOfUpgrade());
        // Each class keeps its figures in other members, so the class of the definition decides
        // the line. Whatever is neither a weapon nor an active or passive system is described by
        // the attributes one upgrade adds.
        if (const auto* weapon = dynamic_cast<const Weapon*>(equipment))
            std::fprintf(out, "      gun type %d, gun %s, step %s\n", weapon->gunType(),
                         gun(weapon->gunAttributes()).c_str(), gun(weapon->gunUpgradeAttributes()).c_str());
        else if (const auto* active = dynamic_cast<const ActiveSystem*>(equipment))
            std::fprintf(out, "      type %d, primary value %g\n", active->type(), active->primaryValue());
        else if (const auto* passive = dynamic_cast<const PassiveSystem*>(equipment))
            std::fprintf(out, "      type %d, value %g\n", passive->type(), passive->value());
        else
            std::fprintf(out, "      step %s\n", attributes(equipment->upgradeAttributes()).c_str());
        std::fprintf(out, "      description %s\n      upgrade %s\n",
                     oneLine(item->formattedCurrentStatsString()).c_str(),
                     oneLine(item->formattedUpgradeString()).c_str());
    }
    std::fprintf(out, "%d definitions\n", count);
}

void printPilots(std::FILE* out) {
    std::fprintf(out, "pilots of league A (boosts: top speed, acceleration, braking, downforce, armor; guns: "
                      "damage boost, primary, secondary, active system)\n");
    for (int id = 0; id < Pilot::kPilotCount; ++id) {
        AutoreleasePool pool;
        // The pilot is made afresh for each id, and an id that cannot be initialised is skipped
        // without a row.
        const RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
        if (!pilot->initWithPilotID(id))
            continue;
        const vlColor3B colour = pilot->rozaColor();
        // The columns are padded to a minimum width, so the quotes and the comma are joined to the
        // text before formatting: a two-letter name becomes 4 characters and gets 16 spaces. Added
        // in the format string, the closing quote would land after the padding. A longer text is
        // not cut; it pushes the rest of its row to the right.
        std::fprintf(
            out, "%2d %-20s colour (%d, %d, %d), mistakes %3d%%, boost %-19s guns %g, %d, %d, %d; boat %s\n",
            id, ("\"" + pilot->name() + "\"").c_str(), colour.r, colour.g, colour.b, pilot->mistakeProb(),
            (attributes(pilot->rozaAttributesBoost()) + ",").c_str(),
            double(pilot->gunAttributesBoost().damage), pilot->primaryGunType(), pilot->secondaryGunType(),
            pilot->activeSystemType(), boatName(pilot->currentRozaType()).c_str());
    }
}

void printProfile(std::FILE* out) {
    StoredValue::setKeepsCopies(false);
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    // The keys as stored, before loading the career can add any in memory.
    const PropertyValue::Dictionary stored = platform::Defaults::standard().snapshot();
    // Taken before sharedInstance, so that a first load of the career also happens under the lock.
    // It stays held to the end because the player, the best times and the bundles below are plain
    // pointers obtained from the manager.
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    const PilotPlayer* player = manager->pilotPlayer();
    std::fprintf(out, "profile %d (prefix \"%s\")\n", settings->currentProfile(),
                 settings->currentProfSaveStr().c_str());
    std::fprintf(out, "player \"%s\": gold %d (all time %d), tools %d (all time %d), league %d\n",
                 player->name().c_str(), player->currentGold(), player->allTimeGold(), player->currentTool(),
                 player->allTimeTool(), player->currentLeague());
    std::fprintf(out, "boats owned %s\n", player->rozaOwnedformatted().c_str());
    for (const RefPtr<RozaStats>& boat : player->boatsOwnedList())
        std::fprintf(out, "  %s class %s\n", boatName(boat->rozaInfos().rozaType).c_str(),
                     className(boat->rozaInfos().rozaClass));
    // Builds one entry per class in the fixed order C, B, A, S, for example "C 0, B 4, A 9, S 12".
    std::string current;
    for (int rozaClass : {RozaStats::kClassC, RozaStats::kClassB, RozaStats::kClassA, RozaStats::kClassS})
        current += std::string(current.empty() ? "" : ", ") + className(rozaClass) + " " +
                   std::to_string(player->currentRozaTypeFor(rozaClass));
    std::fprintf(out, "current boat per class: %s\n", current.c_str());
    std::fprintf(out, "league information (class key -> boat):\n");
    // Two levels of map: the league's key leads to its information, and the class key in that
    // leads to a boat type. A league without entries prints "nothing", so it still shows that it
    // exists.
    for (const auto& [league, info] : player->leagueInfoDic()) {
        std::string entries;
        for (const auto& [classKey, rozaType] : info->currentRozaDic())
            entries +=
                std::string(entries.empty() ? "" : ", ") + classKey + " -> " + std::to_string(rozaType);
        std::fprintf(out, "  \"%s\": %s\n", league.c_str(), entries.empty() ? "nothing" : entries.c_str());
    }

    const BestTimesDictionary* best = manager->bestTimesDic();
    std::fprintf(out, "best times (training, arcade, event):\n");
    int records = 0;
    // The records are nested by track, then class, then boat, with a BestStat at the bottom. The
    // loops dereference each level directly, so this shape is a precondition: a change to how
    // BestTimesDictionary nests its data has to be made here too.
    for (const auto& [trackKey, classes] : best->dic())
        for (const auto& [classKey, boats] : *classes.dictionary())
            for (const auto& [boatKey, record] : *boats.dictionary()) {
                const BestStat* stat = record.objectAs<BestStat>();
                ++records;
                std::fprintf(out, "  %s %s %s: %s, %s, %s; %s\n", trackKey.c_str(), classKey.c_str(),
                             boatKey.c_str(), lap(stat->bestTimeTraining()).c_str(),
                             lap(stat->bestTimeArcade()).c_str(), lap(stat->bestTimeEvent()).c_str(),
                             counts(*stat).c_str());
            }
    std::fprintf(out, "%d records\n", records);
    // One time below kNoTime is enough for a track to be listed, and the missing ones print as
    // "-"; a track with none of the three is left out.
    for (int track = 0; track < 25; ++track)
        if (best->getBestTrainingTime(track) < BestTimesDictionary::kNoTime ||
            best->getBestArcadeTime(track) < BestTimesDictionary::kNoTime ||
            best->getBestEventTime(track) < BestTimesDictionary::kNoTime)
            std::fprintf(
                out, "  track %d best: %s, %s, %s\n", track, lap(best->getBestTrainingTime(track)).c_str(),
                lap(best->getBestArcadeTime(track)).c_str(), lap(best->getBestEventTime(track)).c_str());
    // Covers the temporaries from here on, beginning with the sum over all boats. It is declared
    // after the lock and so is destroyed before it, which means those objects are released while
    // the career is still locked.
    AutoreleasePool pool;
    std::fprintf(out, "all boats: %s\n", counts(*best->getBestStatAllBoats()).c_str());

    // One category number selects both a licence bundle and an event bundle, so each category
    // below this count needs both.
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const LicenseBundle* licences = manager->getLicenseForCategory(category);
        const EventBundle* events = manager->getEventForCategory(category);
        // The two counts use different tests. A licence counts from bronze upwards, while an event
        // counts as soon as it has a best position: a fifth place adds to the events with a place
        // though it may bring no trophy.
        int medals = 0, results = 0;
        for (const RefPtr<License>& test : licences->licenses())
            medals += test->getTrophy() > 0 ? 1 : 0;
        for (const RefPtr<Event>& event : events->events())
            results += event->posBest() > 0 ? 1 : 0;
        std::fprintf(out,
                     "category %d: licences locked %s, trophy %s, %d of %zu with a medal; events locked %s, "
                     "trophy %s, %d of %zu with a place\n",
                     category, yesNo(licences->isLocked()), trophy(licences->currentTrophy()).c_str(), medals,
                     licences->licenses().size(), yesNo(events->isLocked()),
                     trophy(events->currentTrophy()).c_str(), results, events->events().size());
    }
    std::fprintf(out, "progress %.2f%%\n", double(EventManager::progressPercent()));
    std::fprintf(out, "story record: %s\n",
                 manager->storyCoordinator() ? "held" : "none (no story to hold it)");
    // Each pair of category and track is asked for, and a null value means no ghost is kept there.
    // The manager takes the track first and the category second, the reverse of the loop order.
    int ghosts = 0;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        for (int track = 0; track < TrackData::kTrackTypeCount; ++track) {
            const PropertyValue ghost = manager->trainingGhostFor(track, category);
            if (ghost.isNull())
                continue;
            ++ghosts;
            std::fprintf(out, "  ghost of category %d on track %d: %s\n", category, track,
                         describeValue(ghost).c_str());
        }
    std::fprintf(out, "%d training ghosts\n", ghosts);

    // Every stored key of the slot: the mirrored ones (the career, copied to and from the cloud), then the
    // plain per-profile ones, which stay on this machine.
    const std::string prefix = settings->currentProfSaveStr();
    // The mirrored prefix is tested first because a mirrored key may begin with the plain prefix
    // too, and must be listed once. If the plain prefix were "P1" and the mirrored one "P1x", the
    // key "P1xgold" would go to the mirrored list as "gold". A key that is nothing but the plain
    // prefix has no name left and is dropped.
    const std::string mirrored = CloudUserDefaults::profilePrefix(settings->currentProfile());
    // The pairs hold the shortened key and a pointer into the snapshot taken at the top, so the
    // snapshot has to stay unchanged and outlive both lists.
    std::vector<std::pair<std::string, const PropertyValue*>> own, plain;
    for (const auto& [key, value] : stored) {
        if (key.starts_with(mirrored))
            own.emplace_back(key.substr(mirrored.size()), &value);
        else if (key.starts_with(prefix) && key.size() > prefix.size())
            plain.emplace_back(key.substr(prefix.size()), &value);
    }
    std::fprintf(out, "mirrored keys (%zu):\n", own.size());
    for (const auto& [key, value] : own)
        std::fprintf(out, "  %s = %s\n", key.c_str(), describeValue(*value).c_str());
    std::fprintf(out, "plain keys, never copied to the cloud (%zu):\n", plain.size());
    for (const auto& [key, value] : plain)
        std::fprintf(out, "  plain %s = %s\n", key.c_str(), describeValue(*value).c_str());
}

void printEvents(std::FILE* out) {
    StoredValue::setKeepsCopies(false);
    // As in printProfile, the lock comes before the manager is fetched and is held while its
    // bundles are walked.
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    std::fprintf(out, "events, profile %d\n", GlobalSettings::sharedInstance()->currentProfile());
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const EventBundle* bundle = manager->getEventForCategory(category);
        std::fprintf(out, "bundle %d: %zu events, card %s, gold prize %d, locked %s, trophy %s\n", category,
                     bundle->events().size(), bundle->cardImage().c_str(), bundle->goldPrize(),
                     yesNo(bundle->isLocked()), trophy(bundle->currentTrophy()).c_str());
        for (const RefPtr<Event>& event : bundle->events())
            printEvent(out, *event);
    }
    // Event 0 belongs to no bundle, so the loop above does not reach it and it is made on its own.
    // The heading appears only if it can be initialised.
    const RefPtr<Event> zero = RefPtr<Event>::make();
    if (zero->initWithName(0)) {
        std::fprintf(out, "in no bundle:\n");
        printEvent(out, *zero);
    }
    // The counts are cumulative, with 1, 2 and 3 for bronze, silver and gold as in trophy(). One
    // gold and one bronze give 2, 1 and 1, so the three figures must not be added up.
    std::fprintf(out,
                 "events with a trophy: %d bronze or better, %d silver or better, %d gold; progress %.0f%%\n",
                 EventManager::completedWithAtLeast(1), EventManager::completedWithAtLeast(2),
                 EventManager::completedWithAtLeast(3), double(EventManager::progressPercent()));
}

void printLicences(std::FILE* out) {
    StoredValue::setKeepsCopies(false);
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    // The heading names the kind of device because the distances in the tests are set for it, and
    // two dumps compare only if this word agrees.
    std::fprintf(
        out, "licence tests, profile %d, %s distances\n", GlobalSettings::sharedInstance()->currentProfile(),
        platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad ? "tablet" : "phone");
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const LicenseBundle* bundle = manager->getLicenseForCategory(category);
        std::fprintf(out, "category %d \"%s\": card %s, gold prize %d, locked %s, trophy %s\n", category,
                     LicenseBundle::nameForCategory(category).c_str(), bundle->cardImage().c_str(),
                     bundle->goldPrize(), yesNo(bundle->isLocked()), trophy(bundle->currentTrophy()).c_str());
        // The place is the position within the category, counted from 1, and is separate from the
        // licence id that printLicence shows.
        int place = 0;
        for (const RefPtr<License>& test : bundle->licenses()) {
            std::fprintf(out, "  place %d:\n", ++place);
            printLicence(out, *test);
        }
    }
    std::fprintf(out, "in no category:\n");
    // These two ids are in none of the category bundles, so they are created directly. An id that
    // cannot be initialised is left out, while the heading above is printed in either case.
    for (int id : {1, 8}) {
        const RefPtr<License> figure = RefPtr<License>::make();
        if (figure->initWithName(id))
            printLicence(out, *figure);
    }
}
