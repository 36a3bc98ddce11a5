/*
 * Keeps one record's times and counts under the career lock and moves them to and from an archive.
 * Accessors go through read and write, which lock for one field, while adding, comparing and
 * encoding hold the lock across several fields so that they see one consistent state. Decoding
 * tolerates damage: a bad value is noted with StoredValue and replaced, and the rest of the record
 * is still read. BestTimesDictionary calls these methods while holding the same lock, so that lock
 * must allow re-entry by its own thread.
 */
#include "career/BestStat.h"

#include "career/ArchivedNumber.h"
#include "career/GlobalDataManager.h"
#include "career/SaturatedInt.h"
#include "career/StoredValue.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <cmath>
#include <mutex>
#include <optional>

using platform::PropertyValue;

namespace {

// A stored float: nothing when missing, the fallback (reported) when it is no finite number.
float decodeSeconds(platform::KeyedUnarchiver& coder, const char* key, float fallback) {
    // A missing key is normal and is not reported. For a best time, the 0 returned here becomes -1
    // in noTimeBelowZero.
    if (!coder.containsKey(key))
        return 0;
    const PropertyValue value = coder.decode(key);
    const bool number =
        value.type() == PropertyValue::Type::Real || value.type() == PropertyValue::Type::Integer;
    // Narrowed before the finite check, so a double too large for a float is refused as well.
    const float seconds = float(value.toDouble());
    if (number && std::isfinite(seconds))
        return seconds;
    StoredValue::note(std::string("BestStat \"") + key + "\" holds " + StoredValue::describe(value) +
                      (number ? " that is not finite" : ", not a time"));
    return fallback;
}

std::int32_t decodeCount(platform::KeyedUnarchiver& coder, const char* key) {
    if (!coder.containsKey(key))
        return 0;
    // The key is known to exist here, so an empty result means damage, not absence.
    if (const std::optional<std::int32_t> count = ArchivedNumber::wholeNumber(coder, key))
        return *count;
    StoredValue::note(std::string("BestStat \"") + key + "\" is no 32-bit whole number; read as 0");
    return 0;
}

// Stored times of 0 or below, and unreadable ones, mean no time.
float noTimeBelowZero(float seconds) {
    return seconds <= 0 ? -1.0f : seconds;
}

} // namespace

// Takes the field by reference so that its value is loaded after the lock is held; a by-value
// parameter would be read by the caller, outside the lock.
float BestStat::read(const float& field) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return field;
}

std::int32_t BestStat::read(const std::int32_t& field) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return field;
}

void BestStat::write(float& field, float value) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    field = value;
}

void BestStat::write(std::int32_t& field, std::int32_t value) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    field = value;
}

void BestStat::add(const BestStat& other) {
    // One lock covers both records, since all of them share it; the fields are used directly so
    // that no change falls between two sums.
    std::lock_guard lock(GlobalDataManager::careerLock());
    mNbRace = SaturatedInt::add(mNbRace, other.mNbRace);
    mNbVictory = SaturatedInt::add(mNbVictory, other.mNbVictory);
    mNbPodium = SaturatedInt::add(mNbPodium, other.mNbPodium);
    mTimePlayed += other.mTimePlayed;
    mKill = SaturatedInt::add(mKill, other.mKill);
    mCrash = SaturatedInt::add(mCrash, other.mCrash);
}

float BestStat::bestTimeTrainingOrEvent() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Each time is tested first because a plain minimum would choose the "no time" value: training
    // 62.5 with event -1 must give 62.5, not -1.
    if (mBestTimeTraining > 0 && mBestTimeEvent > 0)
        return std::fmin(mBestTimeTraining, mBestTimeEvent);
    if (mBestTimeTraining > 0)
        return mBestTimeTraining;
    if (mBestTimeEvent > 0)
        return mBestTimeEvent;
    return 0;
}

void BestStat::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    coder.encodeFloat("bt4tr", mBestTimeTraining);
    coder.encodeFloat("bt4arc", mBestTimeArcade);
    coder.encodeFloat("bt4ev", mBestTimeEvent);
    coder.encodeInt("ra4tr", mNbRace);
    coder.encodeInt("pod4tr", mNbPodium);
    coder.encodeInt("vic4tr", mNbVictory);
    coder.encodeFloat("tim4tr", mTimePlayed);
    coder.encodeInt("kil4tr", mKill);
    coder.encodeInt("cra4tr", mCrash);
}

// Works without the lock because the new record is not yet visible to other threads. Best times
// fall back to -1 and the time played to 0, as only the former have a "no time" value.
BestStat* BestStat::initWithCoder(platform::KeyedUnarchiver& coder) {
    BestStat* stat = newAutoreleased<BestStat>();
    stat->mBestTimeTraining = noTimeBelowZero(decodeSeconds(coder, "bt4tr", -1));
    stat->mBestTimeArcade = noTimeBelowZero(decodeSeconds(coder, "bt4arc", -1));
    stat->mBestTimeEvent = noTimeBelowZero(decodeSeconds(coder, "bt4ev", -1));
    stat->mNbRace = decodeCount(coder, "ra4tr");
    stat->mNbPodium = decodeCount(coder, "pod4tr");
    stat->mNbVictory = decodeCount(coder, "vic4tr");
    stat->mTimePlayed = decodeSeconds(coder, "tim4tr", 0);
    stat->mKill = decodeCount(coder, "kil4tr");
    stat->mCrash = decodeCount(coder, "cra4tr");
    return stat;
}
