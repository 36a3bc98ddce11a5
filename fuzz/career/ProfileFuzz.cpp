// Loads a profile's player, league information and best times from any set of stored values, as a damaged
// or edited save file or cloud copy brings them, then saves what came out and loads it again. The input is a
// property list whose dictionary maps the stored keys ("gold", "tool", "toolall", "goldall", "name",
// "pouetpouet", "bouettebouette", "linguini", "besttimes" and the plain "rozaDic") to any value; other
// bytes are stored whole as each archive and as the currencies' text.
//
// Whatever was stored, the manager must come out whole (the player with league-0 information and league 0
// current, no boat type twice, a best-times record), the currencies must stand any change at the limits,
// and what it saves must load back the same.
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "platform/AutoreleasePool.h"
#include "platform/Defaults.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

using platform::PropertyValue;

namespace {

constexpr const char* kMirroredKeys[] = {"gold",       "tool",           "toolall",  "goldall",  "name",
                                         "pouetpouet", "bouettebouette", "linguini", "besttimes"};

void store(const PropertyValue::Dictionary& values) {
    platform::Defaults& defaults = platform::Defaults::standard();
    for (const auto& [key, value] : defaults.snapshot())
        defaults.remove(key);
    for (const char* key : kMirroredKeys)
        if (const auto it = values.find(key); it != values.end())
            CloudUserDefaults::setObject(it->second, key);
    if (const auto it = values.find(PilotLeagueInfo::kRozaDicKey); it != values.end())
        defaults.set(GlobalSettings::keyForCurrentProfile(PilotLeagueInfo::kRozaDicKey), it->second);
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
    const PropertyValue all = PropertyValue::Array{
        player.name(),        player.currentGold(), player.currentTool(),
        player.allTimeGold(), player.allTimeTool(), player.currentLeague(),
        std::move(boats),     std::move(choices),   PropertyValue(manager.bestTimesDic())};
    const auto bytes = platform::KeyedArchiver::archive(all);
    if (!bytes)
        std::abort();
    return *bytes;
}

void check(GlobalDataManager& manager) {
    PilotPlayer* player = manager.pilotPlayer();
    if (!player || !player->getLeagueInfo(0) || player->currentLeague() != 0 || !manager.bestTimesDic())
        std::abort();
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
}

GlobalDataManager* reloaded() {
    GlobalDataManager::destroy();
    return GlobalDataManager::sharedInstance();
}

// Saves the player and the best times (under "besttimes"), then loads the manager again.
GlobalDataManager* savedAndReloaded(GlobalDataManager& manager) {
    manager.pilotPlayer()->save();
    const auto best = platform::KeyedArchiver::archive(PropertyValue(manager.bestTimesDic()));
    if (!best)
        std::abort();
    CloudUserDefaults::setObject(*best, GlobalDataManager::kBestTimesKey);
    return reloaded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        GlobalSettings::sharedInstance()->setCurrentProfile(0);
        registerCareerCoders();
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
        for (const char* key : {"pouetpouet", "bouettebouette", "besttimes", PilotLeagueInfo::kRozaDicKey})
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
