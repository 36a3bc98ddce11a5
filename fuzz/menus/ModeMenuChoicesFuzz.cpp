// Reads arbitrary values under the seven keys of the arcade set-up's and the training menu's stored
// choices, as a damaged save file or cloud copy brings them: every choice read lies in its range and names an
// entry of its list, and what is saved reads back the same.
#include "app/settings/GlobalSettings.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "menus/modes/ArcadeChoices.h"
#include "menus/modes/TrainingChoice.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::PropertyValue;

// One value from the front of the bytes: a kind, then what that kind needs.
PropertyValue take(const std::uint8_t*& data, std::size_t& size) {
    // Input that has run out reads as null, so a short input leaves its later keys removed, not
    // set.
    if (size == 0)
        return PropertyValue();
    const std::uint8_t kind = *data++;
    --size;
    std::int32_t number = 0;
    // Fewer than four bytes may be left; `number` starts at zero, so the bytes not copied stay
    // zero. On a little-endian machine the bytes 01 05 make kind 1 and the integer 5.
    const std::size_t used = std::min<std::size_t>(size, sizeof number);
    std::memcpy(&number, data, used);
    switch (kind % 6) {
    case 0:
        return PropertyValue();
    case 1:
        data += used, size -= used;
        return PropertyValue(number);
    case 2:
        data += used, size -= used;
        // Quarters give fractional reals where the choices are whole numbers: 6 is stored as 1.5.
        return PropertyValue(number / 4.0);
    case 3:
        data += used, size -= used;
        return PropertyValue(std::to_string(number));
    case 4:
        // The bytes behind the boolean are not consumed: the first of them is read again as the
        // next value's kind.
        return PropertyValue(number % 2 == 0);
    default:
        data += used, size -= used;
        // `data` has already moved on, so the range reaches back over the bytes just taken; it is
        // empty when none were left.
        return PropertyValue(PropertyValue::Data(data - used, data));
    }
}

// Builds the player on the first call and hands the same one to every later call, so the boats are
// alike for every input. The three types differ, which lets a boat saved by its type be found
// again at the same index.
PilotPlayer* owner() {
    static RefPtr<PilotPlayer> player = [] {
        RefPtr<PilotPlayer> made = RefPtr<PilotPlayer>::make();
        made->reset();
        RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        if (!info->initWithRoza(-1, 0))
            std::abort();
        made->addLeagueInfo(info.get(), 0);
        for (const int type : {6, 0, 18})
            made->addRoza(RozaStats::createRozaStatsFromType(type));
        return made;
    }();
    return player.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        StoredValue::setKeepsCopies(false);
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    platform::Defaults& defaults = platform::Defaults::standard();
    // The order of the names decides which bytes reach which key, so a change here gives stored
    // inputs another meaning.
    for (const char* name : {ArcadeChoices::kLapsKey, ArcadeChoices::kOpponentsKey, ArcadeChoices::kGunKey,
                             ArcadeChoices::kTrackKey, ArcadeChoices::kRozaKey, ArcadeChoices::kTypesMarkKey,
                             TrainingChoice::kBoatKey, TrainingChoice::kTrackKey}) {
        const std::string key = GlobalSettings::keyForCurrentProfile(name);
        const PropertyValue value = take(data, size);
        // The defaults outlive one input, so a null has to remove the key, or the value from the
        // input before would be read.
        if (value.isNull())
            defaults.remove(key);
        else
            defaults.set(key, value);
    }
    // Takes the next unread byte into 0 to 15, for example 19 becomes 3; with no bytes left it is
    // 1.
    const int completed = size > 0 ? data[0] % 16 : 1;
    const std::vector<RozaInfo> rozas = RozaInfo::listFor(completed);
    const std::vector<TrackInfos> tracks = TrackInfos::listFor(RozaInfo::openClasses(completed));
    const ArcadeChoices arcade = ArcadeChoices::load(rozas, tracks);
    if (arcade.laps < 1 || arcade.laps > 10 || arcade.opponents < 0 || arcade.opponents > 20 ||
        arcade.gun < -1 || arcade.gun > 21 || arcade.trackIndex < 0 ||
        static_cast<std::size_t>(arcade.trackIndex) >= tracks.size() || arcade.rozaIndex < 0 ||
        static_cast<std::size_t>(arcade.rozaIndex) >= rozas.size())
        std::abort();
    // Indices only mean something within these lists, so the save and the second load get the same
    // ones as the first load.
    arcade.save(rozas, tracks);
    if (!(ArcadeChoices::load(rozas, tracks) == arcade))
        std::abort();

    const TrainingChoice training = TrainingChoice::load(owner(), tracks.size());
    if (training.trackIndex < 0 || static_cast<std::size_t>(training.trackIndex) >= tracks.size() ||
        training.boatIndex < 0 || training.boatIndex >= 3)
        std::abort();
    // The save takes the boat's type, not its index; the range check above must come first, as it
    // keeps this lookup inside the three boats.
    const int type =
        owner()->boatsOwnedList()[static_cast<std::size_t>(training.boatIndex)]->rozaInfos().rozaType;
    TrainingChoice::save(type, training.trackIndex);
    if (!(TrainingChoice::load(owner(), tracks.size()) == training))
        std::abort();
    return 0;
}
