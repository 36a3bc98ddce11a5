/*
 * Restores and stores the training menu's boat and track for the current profile. The boat is
 * stored by type and turned back into a position among the owned boats by load, with fallbackBoat
 * as the substitute; save writes both values in one go.
 */
#include "menus/modes/TrainingChoice.h"

#include "app/settings/GlobalSettings.h"
#include "career/CloudUserDefaults.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "menus/modes/ArcadeChoices.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

#include <optional>

using platform::Log;

namespace {

// Compares pointers, not types, so it finds this very boat even if another of its type is owned.
int indexOf(const PilotPlayer* player, const RozaStats* boat) {
    if (!boat)
        return -1;
    const auto& owned = player->boatsOwnedList();
    for (std::size_t i = 0; i < owned.size(); ++i)
        if (owned[i].get() == boat)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Each candidate must also be found in the owned list; one that is not is passed over and the next
// class is tried.
int TrainingChoice::fallbackBoat(const PilotPlayer* player) {
    if (!player)
        return -1;
    // Class 0 comes first: it has no current boat of its own and stands for boat type 0.
    if (const int index = indexOf(player, player->rozaWithType(0)); index >= 0)
        return index;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        if (const RozaStats* boat =
                player->currentRozaStatsFor(LicenseBundle::rozaClassEquivalentTo(category)))
            if (const int index = indexOf(player, boat); index >= 0)
                return index;
    return -1;
}

TrainingChoice TrainingChoice::load(const PilotPlayer* player, std::size_t trackCount) {
    TrainingChoice choice;
    // The boat's key decides whether anything was stored: without it the stored track is not read
    // either, and the track stays 0.
    const std::optional<std::int32_t> boatType = ArcadeChoices::storedInteger(kBoatKey);
    if (boatType) {
        // For 16 tracks the last position is 15. An empty list gives -1, which is no valid range,
        // so 0 is taken without reading the key.
        const int last = static_cast<int>(trackCount) - 1;
        choice.trackIndex = last >= 0 ? ArcadeChoices::storedInRange(kTrackKey, 0, last, 0) : 0;
        if (*boatType != kNoBoat && player) {
            const auto& owned = player->boatsOwnedList();
            // The loop ends at the first match, so of several boats of one type the earliest is
            // chosen.
            for (std::size_t i = 0; i < owned.size() && choice.boatIndex < 0; ++i)
                if (owned[i] && owned[i]->rozaInfos().rozaType == *boatType)
                    choice.boatIndex = static_cast<int>(i);
            if (choice.boatIndex < 0)
                Log::info("training: the stored boat type %d is not owned; the current boat is chosen",
                          *boatType);
        }
    }
    if (choice.boatIndex < 0)
        choice.boatIndex = fallbackBoat(player);
    return choice;
}

bool TrainingChoice::save(int boatType, int trackIndex) {
    platform::Defaults& defaults = platform::Defaults::standard();
    // Both values are set before the single write to disk.
    defaults.set(GlobalSettings::keyForCurrentProfile(kBoatKey), platform::PropertyValue(boatType));
    defaults.set(GlobalSettings::keyForCurrentProfile(kTrackKey), platform::PropertyValue(trackIndex));
    if (!CloudUserDefaults::synchronize()) {
        Log::error("training: the choice could not be written");
        return false;
    }
    return true;
}
