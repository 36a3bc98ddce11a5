#pragma once

#include "platform/core/Ref.h"

#include <cstdint>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// The record of one boat on one track: its best lap in training, in arcade races and in career events
// (0 or below: no time), and its counts of races, victories, podiums, kills and crashes with the time
// played. Counts add up to the 32-bit limit and stop there.
//
// Archived under the class name "BestStat" (registerCareerCoders) as floats "bt4tr", "bt4arc", "bt4ev" and
// "tim4tr" and integers "ra4tr", "pod4tr", "vic4tr", "kil4tr" and "cra4tr". A stored value of the wrong kind
// or not finite reads as no time (-1) or as 0, and is reported to the open StoredValue watches.
//
// The race's end-of-race queue changes records while the menus read them: every operation takes the career
// lock (GlobalDataManager::careerLock).
class BestStat : public Ref {
public:
    static constexpr const char* kCodingClassName = "BestStat";

    // Every field 0.
    BestStat() = default;

    float bestTimeTraining() const { return read(mBestTimeTraining); }
    void setBestTimeTraining(float seconds) { write(mBestTimeTraining, seconds); }
    float bestTimeArcade() const { return read(mBestTimeArcade); }
    void setBestTimeArcade(float seconds) { write(mBestTimeArcade, seconds); }
    float bestTimeEvent() const { return read(mBestTimeEvent); }
    void setBestTimeEvent(float seconds) { write(mBestTimeEvent, seconds); }
    std::int32_t nbRace() const { return read(mNbRace); }
    void setNbRace(std::int32_t count) { write(mNbRace, count); }
    std::int32_t nbVictory() const { return read(mNbVictory); }
    void setNbVictory(std::int32_t count) { write(mNbVictory, count); }
    std::int32_t nbPodium() const { return read(mNbPodium); }
    void setNbPodium(std::int32_t count) { write(mNbPodium, count); }
    float timePlayed() const { return read(mTimePlayed); }
    void setTimePlayed(float seconds) { write(mTimePlayed, seconds); }
    std::int32_t kill() const { return read(mKill); }
    void setKill(std::int32_t count) { write(mKill, count); }
    std::int32_t crash() const { return read(mCrash); }
    void setCrash(std::int32_t count) { write(mCrash, count); }

    // Adds the other record's counts and time played; best times are not merged.
    void add(const BestStat& other);
    // The lower of the training and event times above 0; the one above 0 when only one is; 0 when neither.
    float bestTimeTrainingOrEvent() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased; each best time of 0 or below reads -1.
    [[nodiscard]] static BestStat* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    // A field under the career lock.
    float read(const float& field) const;
    std::int32_t read(const std::int32_t& field) const;
    void write(float& field, float value);
    void write(std::int32_t& field, std::int32_t value);

    float mBestTimeTraining = 0;
    float mBestTimeArcade = 0;
    float mBestTimeEvent = 0;
    std::int32_t mNbRace = 0;
    std::int32_t mNbVictory = 0;
    std::int32_t mNbPodium = 0;
    float mTimePlayed = 0;
    std::int32_t mKill = 0;
    std::int32_t mCrash = 0;
};
