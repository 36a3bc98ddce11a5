#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"

#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

class BestStat;

// The player's best times and per-boat records of a profile, in three levels: "t%d" (track type) ->
// "c%d" (boat class bit) -> "b%d" (boat type) -> BestStat. The save-data manager archives it under
// "besttimes"; the player's boat records laps and counts, and the menus, leaderboards and achievements read
// the best times and the totals.
//
// Archived under the class name "BestTimesDictionary" (registerCareerCoders) as the dictionary "dicdic".
// Reading keeps only that shape: a level that is not a dictionary, a key not of its level's form, or a leaf
// that is not a record is left out and reported to the open StoredValue watches.
//
// Laps are recorded from the race's end-of-race queue while the menus read: every operation takes the
// career lock (GlobalDataManager::careerLock).
class BestTimesDictionary : public Ref {
public:
    static constexpr const char* kCodingClassName = "BestTimesDictionary";
    static constexpr const char* kDicKey = "dicdic";
    // What the track-level queries answer for no time.
    static constexpr float kNoTime = 99999;
    // The track types whose records getBestStatForAllTrack sums.
    static constexpr int kFirstSummedTrack = 4;
    static constexpr int kLastSummedTrack = 15;

    // An empty record.
    BestTimesDictionary() = default;
    ~BestTimesDictionary() override;

    [[nodiscard]] bool init() { return true; }

    // Makes the record of the boat on the track when missing (for every mode), then keeps the lap in the
    // field of the mode (3 and 4 arcade, 5 training, 2 career event; no field for other modes) when the field
    // holds no time or a slower one. A lap that is not above 0 (or not finite) is no lap and changes no time.
    void addBestTime(int gamemode, int rozaClass, int rozaType, int trackType, float lapTime);
    // The record; null when any level is missing.
    BestStat* getBestStat(int rozaClass, int rozaType, int trackType) const;
    // The lower of the class's training and event best on the track; 99999 when neither has one.
    float bestLapAllTimeFor(int rozaClass, int trackType) const;
    // A new record (autoreleased) with the counts of every record summed, best times 0.
    BestStat* getBestStatAllBoats() const;
    // A new record (autoreleased) with the counts of the boat's records on track types 4 to 15 summed.
    BestStat* getBestStatForAllTrack(int rozaClass, int rozaType) const;
    // Adds every record in the node (a record, or dictionaries of them at any depth) to the target; anything
    // else counts nothing.
    static void addBestStat(const platform::PropertyValue& node, BestStat* target);
    // Removes every entry.
    void reset();

    // The smallest time above 0 of the field among the class's boats (or every boat) on the track; 99999
    // when there is none.
    float getBestTrainingTimeForClass(int rozaClass, int trackType) const;
    float getBestTrainingTime(int trackType) const;
    float getBestArcadeTimeForClass(int rozaClass, int trackType) const;
    float getBestArcadeTime(int trackType) const;
    float getBestEventTimeForClass(int rozaClass, int trackType) const;
    float getBestEventTime(int trackType) const;

    // A copy of the three levels, records shared.
    platform::PropertyValue::Dictionary dic() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased; empty when "dicdic" is missing.
    [[nodiscard]] static BestTimesDictionary* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    using TimeOf = float (BestStat::*)() const;
    // The smallest time above 0 in one class level, or in every class level when `rozaClass` is empty.
    float bestTime(TimeOf time, std::optional<int> rozaClass, int trackType) const;

    platform::PropertyValue::Dictionary mDic;
};
