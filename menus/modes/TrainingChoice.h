#pragma once

#include <cstddef>

class PilotPlayer;

// The training menu's choice, remembered per profile: the chosen boat's type under "trainingboattype" (0
// when no boat is chosen, as stored profiles hold it; a -1 reads as none too) and the chosen track's
// position under "trainingtrack". What is stored is checked: a track out of the list reads as the first,
// and a boat the player no longer owns (or none) falls back to the current boat of the first class that has
// one (classes 0, 1, 2, 4, 8 in this order). A stored 0 with no boat of type 0 owned comes to the same: the
// fallback, whose first choice is boat type 0.
class TrainingChoice {
public:
    static constexpr const char* kBoatKey = "trainingboattype";
    static constexpr const char* kTrackKey = "trainingtrack";
    // Read as no boat.
    static constexpr int kNoBoat = -1;
    // Stored for no boat.
    static constexpr int kNoBoatStored = 0;

    // Position in the track list.
    int trackIndex = 0;
    // Position in the player's owned boats; -1 when the player owns none.
    int boatIndex = -1;

    // The current profile's stored choice for a track list of `trackCount` entries and the player's boats.
    static TrainingChoice load(const PilotPlayer* player, std::size_t trackCount);
    // The position of the first current boat of classes 0, 1, 2, 4, 8 among the owned boats; -1 when none.
    static int fallbackBoat(const PilotPlayer* player);
    // Stores the boat type (kNoBoatStored for none) and the track position, and writes the defaults to disk;
    // false (logged) when the write fails.
    static bool save(int boatType, int trackIndex);

    bool operator==(const TrainingChoice&) const = default;
};
