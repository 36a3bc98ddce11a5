// Loads a profile's player, league information, licences, events, story record, best times and training
// ghosts from any set of stored values, as a damaged or edited save file or cloud copy brings them, then
// runs the full save and loads what it wrote again. The input is a property list whose dictionary either
// is a whole defaults file (when a key starts with a profile's prefix: every key is stored as it is, and
// the profile under "curProfile" is loaded) or maps the stored keys of profile 0 ("gold", "tool",
// "toolall", "goldall", "name", "pouetpouet", "bouettebouette", "linguini", "besttimes", "newyearseve",
// "StoryCoordinator", the bundles' "cat%dboy", "dog%dboy" and "chatons%d", the licence tests' names and the
// plain "rozaDic" and "trainingghosts") to any value; other bytes are stored whole as each archive and as
// the currencies' text.
//
// Whatever was stored, the manager must come out whole (the player with league-0 information and league 0
// current, no boat type twice, a best-times record, a story record, trophies on the scale, best places and
// times that mean something, ghosts that are data), the currencies must stand any change at the limits, the
// full save must succeed, and what it saves must load back the same.
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "career/StoryRecord.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

using platform::PropertyValue;

namespace {

constexpr const char* kMirroredKeys[] = {"gold",      "tool",        "toolall",         "goldall",
                                         "name",      "pouetpouet",  "bouettebouette",  "linguini",
                                         "besttimes", "newyearseve", "StoryCoordinator"};
constexpr const char* kPlainKeys[] = {PilotLeagueInfo::kRozaDicKey, GlobalDataManager::kTrainingGhostsKey};

// The story's record as the story keeps it: a count of conversations done.
class FuzzStory : public StoryRecord {
public:
    std::int64_t done = 0;
    void encodeWithCoder(platform::KeyedArchiver& coder) const { coder.encodeInt("done", done); }
    static FuzzStory* initWithCoder(platform::KeyedUnarchiver& coder) {
        FuzzStory* story = newAutoreleased<FuzzStory>();
        story->done = coder.decodeInt("done");
        return story;
    }
};

bool isDefaultsFile(const PropertyValue::Dictionary& values) {
    for (const auto& [key, value] : values)
        for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
            if (key.starts_with(GlobalSettings::profSaveStr(profile)))
                return true;
    return false;
}

// The keys of the licences and the bundles.
std::vector<std::string> careerKeys() {
    std::vector<std::string> keys;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        keys.push_back(EventBundle::trophyKey(category));
        keys.push_back(LicenseBundle::trophyKey(category));
        keys.push_back(LicenseBundle::unlockKey(category));
    }
    for (int id = 0; id < License::kLicenseCount; ++id) {
        const RefPtr<License> test = RefPtr<License>::make();
        if (!test->initWithName(id))
            std::abort();
        keys.push_back(test->nonLocalizedName());
    }
    return keys;
}

void store(const PropertyValue::Dictionary& values) {
    static const std::vector<std::string> career = careerKeys();
    platform::Defaults& defaults = platform::Defaults::standard();
    for (const auto& [key, value] : defaults.snapshot())
        defaults.remove(key);
    if (isDefaultsFile(values)) {
        for (const auto& [key, value] : values)
            defaults.set(key, value);
        const auto current = values.find(GlobalSettings::kCurrentProfileKey);
        const std::int64_t profile = current == values.end() ? 0 : current->second.toInteger();
        GlobalSettings::sharedInstance()->setCurrentProfile(profile >= 0 && profile <= 2 ? int(profile) : 0);
        return;
    }
    GlobalSettings::sharedInstance()->setCurrentProfile(0);
    for (const char* key : kMirroredKeys)
        if (const auto it = values.find(key); it != values.end())
            CloudUserDefaults::setObject(it->second, key);
    for (const std::string& key : career)
        if (const auto it = values.find(key); it != values.end())
            CloudUserDefaults::setObject(it->second, key);
    for (const char* key : kPlainKeys)
        if (const auto it = values.find(key); it != values.end())
            defaults.set(GlobalSettings::keyForCurrentProfile(key), it->second);
}

// Everything the player and the best times hold, as archive bytes, so that two loads can be compared.
PropertyValue::Data snapshot(GlobalDataManager& manager) {
    PilotPlayer& player = *manager.pilotPlayer();
    PropertyValue::Array boats;
    for (const RefPtr<RozaStats>& boat : player.boatsOwnedList())
        boats.emplace_back(boat.get());
    PropertyValue::Dictionary choices;
    for (const auto& [classKey, rozaType] : player.getLeagueInfo(0)->currentRozaDic())
        choices[classKey] = rozaType;
    PropertyValue::Array career;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const LicenseBundle& licenses = *manager.getLicenseForCategory(category);
        career.emplace_back(PropertyValue::Array{licenses.currentTrophy(), licenses.isLocked()});
        for (const RefPtr<License>& test : licenses.licenses())
            career.emplace_back(test->timeBest());
        const EventBundle& events = *manager.getEventForCategory(category);
        career.emplace_back(PropertyValue::Array{events.currentTrophy(), events.isLocked()});
        for (const RefPtr<Event>& event : events.events())
            career.emplace_back(PropertyValue::Array{event->posBest(), event->isLocked(), event->bestTime()});
    }
    PropertyValue::Array ghosts;
    for (int category = -1; category <= LicenseBundle::kCategoryCount; ++category)
        for (int track = -1; track <= 25; ++track)
            ghosts.push_back(manager.trainingGhostFor(track, category).isNull()
                                 ? PropertyValue(false)
                                 : manager.trainingGhostFor(track, category));
    const PropertyValue all = PropertyValue::Array{player.name(),
                                                   player.currentGold(),
                                                   player.currentTool(),
                                                   player.allTimeGold(),
                                                   player.allTimeTool(),
                                                   player.currentLeague(),
                                                   std::move(boats),
                                                   std::move(choices),
                                                   PropertyValue(manager.bestTimesDic()),
                                                   PropertyValue(manager.storyCoordinator()),
                                                   std::move(ghosts),
                                                   std::move(career)};
    const auto bytes = platform::KeyedArchiver::archive(all);
    if (!bytes)
        std::abort();
    return *bytes;
}

void check(GlobalDataManager& manager) {
    PilotPlayer* player = manager.pilotPlayer();
    if (!player || !player->getLeagueInfo(0) || player->currentLeague() != 0 || !manager.bestTimesDic() ||
        !dynamic_cast<FuzzStory*>(manager.storyCoordinator()))
        std::abort();
    for (int category = -1; category <= LicenseBundle::kCategoryCount; ++category)
        for (int track = -1; track <= 25; ++track) {
            const PropertyValue ghost = manager.trainingGhostFor(track, category);
            if (!ghost.isNull() && !ghost.data())
                std::abort();
        }
    std::set<int> types;
    for (const RefPtr<RozaStats>& boat : player->boatsOwnedList())
        if (!types.insert(boat->rozaInfos().rozaType).second ||
            *types.rbegin() >= RozaStats::kRozaTypeCount || *types.begin() < 0)
            std::abort();
    for (int rozaClass : {1, 2, 4, 8}) {
        const int current = player->currentRozaTypeFor(rozaClass);
        if (current != -1 && (!player->rozaWithType(current) ||
                              player->rozaWithType(current)->rozaInfos().rozaClass != rozaClass))
            std::abort();
    }
    const BestTimesDictionary& best = *manager.bestTimesDic();
    for (int track = 0; track < 25; ++track) {
        const float time = best.bestLapAllTimeFor(1, track);
        if (!(time > 0) || time > BestTimesDictionary::kNoTime)
            std::abort();
        (void)best.getBestArcadeTime(track);
    }
    (void)best.getBestStatAllBoats();
    (void)best.getBestStatForAllTrack(1, 0);

    // Trophies stay on the scale, best times earn a medal or are none, best places are places or none.
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        LicenseBundle* licenses = manager.getLicenseForCategory(category);
        EventBundle* events = manager.getEventForCategory(category);
        if (!licenses || !events || licenses->licenses().size() != 5 || licenses->currentTrophy() < 0 ||
            licenses->currentTrophy() > 3 || events->currentTrophy() < 0 || events->currentTrophy() > 3)
            std::abort();
        for (const RefPtr<License>& test : licenses->licenses())
            if (test->timeBest() != -1 && (test->getTrophy() == 0 || !std::isfinite(test->timeBest())))
                std::abort();
        for (const RefPtr<Event>& event : events->events())
            if ((event->posBest() != -1 && event->posBest() < 1) || !std::isfinite(event->bestTime()))
                std::abort();
        // No step pays more than the whole prize.
        if (licenses->updateTrophy() > 3 || events->updateTrophy() > 3)
            std::abort();
    }
    const float progress = EventManager::progressPercent();
    if (!(progress >= 0 && progress <= 100))
        std::abort();
}

GlobalDataManager* reloaded() {
    GlobalDataManager::destroy();
    return GlobalDataManager::sharedInstance();
}

// The full save, then the manager loaded again from what it wrote.
GlobalDataManager* savedAndReloaded(GlobalDataManager& manager) {
    if (!manager.save())
        std::abort();
    return reloaded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        GlobalSettings::sharedInstance()->setCurrentProfile(0);
        registerCareerCoders();
        platform::CoderRegistry::add<FuzzStory>(StoryRecord::kStoreKey);
        GlobalDataManager::setStoryRecordFactory(
            [] { return RefPtr<StoryRecord>(RefPtr<FuzzStory>::make()); });
        // The copies of unreadable values are files: one per input would only measure the disk.
        StoredValue::setKeepsCopies(false);
        WKLSounds::sharedInstance();
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::optional<PropertyValue> parsed = PropertyValue::fromPlist(bytes);
    PropertyValue::Dictionary values;
    if (parsed && parsed->dictionary()) {
        values = *parsed->dictionary();
    } else {
        const PropertyValue whole(PropertyValue::Data(bytes.begin(), bytes.end()));
        for (const char* key :
             {"pouetpouet", "bouettebouette", "besttimes", "newyearseve", "StoryCoordinator",
              PilotLeagueInfo::kRozaDicKey, GlobalDataManager::kTrainingGhostsKey})
            values[key] = whole;
        values["gold"] = std::string(bytes.begin(), bytes.end());
    }
    store(values);

    // What was loaded saves and loads back the same. A boat stored without its item list loads bare and is
    // saved with an empty one, which loads as its default set: so the second load is the one that must stay.
    GlobalDataManager* manager = reloaded();
    check(*manager);
    manager = savedAndReloaded(*manager);
    check(*manager);
    const PropertyValue::Data second = snapshot(*manager);
    manager = savedAndReloaded(*manager);
    if (snapshot(*manager) != second)
        std::abort();

    // The currencies stand any change, and no spend takes a balance below zero.
    PilotPlayer& player = *manager->pilotPlayer();
    player.addGold(std::numeric_limits<std::int32_t>::max());
    player.addTool(std::numeric_limits<std::int32_t>::min());
    const std::int32_t gold = player.currentGold();
    if (player.spendGold(gold) != (gold >= 0) || (gold >= 0 && player.currentGold() != 0))
        std::abort();
    GlobalDataManager::destroy();
    return 0;
}
