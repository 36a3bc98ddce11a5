/*
 * Steps the arcade set-up's five choices, each wrapping at its ends, and moves them between memory
 * and the current profile's defaults. Loading turns stored types into positions in the caller's
 * lists, and saving turns the positions back into types, so both need the lists the positions
 * belong to. A bad stored value costs only its own choice, which falls back to its default.
 */
#include "menus/modes/ArcadeChoices.h"

#include "app/settings/GlobalSettings.h"
#include "career/ArchivedNumber.h"
#include "career/CloudUserDefaults.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

using platform::Log;

// A count outside the range also restarts at the low end: 10 gives 1, and so would 0 or 12.
void ArcadeChoices::nextLap() {
    laps = laps >= kMaxLaps || laps < kMinLaps ? kMinLaps : laps + 1;
}

void ArcadeChoices::previousLap() {
    laps = laps <= kMinLaps || laps > kMaxLaps ? kMaxLaps : laps - 1;
}

void ArcadeChoices::nextOpponents() {
    opponents = opponents >= kMaxOpponents || opponents < 0 ? 0 : opponents + 1;
}

void ArcadeChoices::previousOpponents() {
    opponents = opponents <= 0 || opponents > kMaxOpponents ? kMaxOpponents : opponents - 1;
}

// No gun is -1, just below type 0, so plain counting passes through it: 21 gives -1, then 0.
void ArcadeChoices::nextGun() {
    gun = gun >= kLastGun || gun < kNoGun ? kNoGun : gun + 1;
}

void ArcadeChoices::previousGun() {
    gun = gun <= kNoGun || gun > kLastGun ? kLastGun : gun - 1;
}

int ArcadeChoices::next(int index, int count) {
    if (count <= 0)
        return 0;
    return index + 1 >= count || index < 0 ? 0 : index + 1;
}

// With 4 entries, 0 gives 3, and so does a stale position such as 7. The empty list is handled
// first, since count - 1 would give -1.
int ArcadeChoices::previous(int index, int count) {
    if (count <= 0)
        return 0;
    return index <= 0 || index >= count ? count - 1 : index - 1;
}

// An absent value is the normal first run and stays silent; only a value of the wrong kind is
// logged.
std::optional<std::int32_t> ArcadeChoices::storedInteger(const std::string& name) {
    const std::string key = GlobalSettings::keyForCurrentProfile(name);
    const platform::PropertyValue stored = platform::Defaults::standard().object(key);
    if (stored.isNull())
        return std::nullopt;
    const std::optional<std::int32_t> number = ArchivedNumber::wholeNumber(stored);
    if (!number)
        Log::error("menus: \"%s\" holds no whole number; its default is used", key.c_str());
    return number;
}

int ArcadeChoices::storedInRange(const std::string& name, int low, int high, int fallback) {
    const std::optional<std::int32_t> stored = storedInteger(name);
    if (!stored)
        return fallback;
    if (*stored < low || *stored > high) {
        Log::error("menus: \"%s\" holds %d, outside %d-%d; %d is used", name.c_str(), *stored, low, high,
                   fallback);
        return fallback;
    }
    return *stored;
}

namespace {

// The position a stored boat or track names: a type looked up by `find`, or in an old record the position
// itself.
template <typename Entry, typename Find>
int storedPosition(const char* name, bool byType, const std::vector<Entry>& list, Find find) {
    const std::optional<std::int32_t> stored = ArcadeChoices::storedInteger(name);
    if (!stored)
        return 0;
    int index = -1;
    // An old position is checked for sign before the cast to an unsigned size. Either way a
    // negative index means that nothing was found.
    if (byType)
        index = find(list, *stored);
    else if (*stored >= 0 && static_cast<std::size_t>(*stored) < list.size())
        index = *stored;
    if (index < 0) {
        Log::error("menus: \"%s\" holds %d, which names no entry of the list; the first is used", name,
                   *stored);
        return 0;
    }
    return index;
}

} // namespace

ArcadeChoices ArcadeChoices::load(const std::vector<RozaInfo>& rozas, const std::vector<TrackInfos>& tracks) {
    ArcadeChoices choices;
    const std::string rozaKey = GlobalSettings::keyForCurrentProfile(kRozaKey);
    // The boat's key stands for the whole record: without it the other four are not read, and the
    // defaults come back unsaved.
    if (platform::Defaults::standard().object(rozaKey).isNull())
        return choices;
    choices.laps = storedInRange(kLapsKey, kMinLaps, kMaxLaps, kDefaultLaps);
    choices.opponents = storedInRange(kOpponentsKey, 0, kMaxOpponents, kDefaultOpponents);
    choices.gun = storedInRange(kGunKey, kNoGun, kLastGun, kNoGun);
    // A missing or unreadable mark, or one other than 1, means that the boat and track are read as
    // positions.
    const bool byType = storedInteger(kTypesMarkKey).value_or(0) == 1;
    choices.trackIndex = storedPosition(kTrackKey, byType, tracks, &TrackInfos::indexOf);
    choices.rozaIndex = storedPosition(kRozaKey, byType, rozas, &RozaInfo::indexOf);
    if (!byType) {
        Log::info("menus: the arcade choices stored as positions are stored again as types");
        // Both positions must be resolved before this point, because saving overwrites the numbers
        // they are read from. A failed write does not spoil the choices returned.
        choices.save(rozas, tracks);
    }
    return choices;
}

bool ArcadeChoices::save(const std::vector<RozaInfo>& rozas, const std::vector<TrackInfos>& tracks) const {
    platform::Defaults& defaults = platform::Defaults::standard();
    const auto put = [&](const char* name, int value) {
        defaults.set(GlobalSettings::keyForCurrentProfile(name), platform::PropertyValue(value));
    };
    put(kLapsKey, laps);
    put(kOpponentsKey, opponents);
    put(kGunKey, gun);
    if (trackIndex >= 0 && static_cast<std::size_t>(trackIndex) < tracks.size())
        put(kTrackKey, tracks[static_cast<std::size_t>(trackIndex)].trackName());
    if (rozaIndex >= 0 && static_cast<std::size_t>(rozaIndex) < rozas.size())
        put(kRozaKey, rozas[static_cast<std::size_t>(rozaIndex)].rozaType());
    // The mark goes out with the types, so that the next load looks them up instead of taking them
    // for positions.
    put(kTypesMarkKey, 1);
    if (!CloudUserDefaults::synchronize()) {
        Log::error("menus: the arcade choices could not be written");
        return false;
    }
    return true;
}
