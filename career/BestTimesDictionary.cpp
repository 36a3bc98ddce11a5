/*
 * Stores BestStat records in nested dictionaries keyed by track, then class, then boat, and
 * answers best-time and total queries by walking them. addBestTime creates the path it needs,
 * whereas lookups leave the tree unchanged. Best times are searched within one track by bestTime,
 * which the public getters call with a BestStat getter and an optional class; totals gather counts
 * into a fresh record. Access to the tree is under the career lock, which is taken again by nested
 * calls and by the records' own accessors, so it must be re-entrant. Loading filters the stored
 * tree level by level before it is used.
 */
#include "career/BestTimesDictionary.h"

#include "career/BestStat.h"
#include "career/GlobalDataManager.h"
#include "career/StoredValue.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <cmath>
#include <mutex>

using platform::PropertyValue;

namespace {

// The dictionary at the key, made when missing.
PropertyValue::Dictionary& level(PropertyValue::Dictionary& parent, const std::string& key) {
    // Indexing inserts an empty value for a missing key; that, or anything else that is not a
    // dictionary, is replaced by an empty one. Use find where a lookup must not add entries.
    PropertyValue& node = parent[key];
    if (!node.dictionary())
        node = PropertyValue::Dictionary();
    return *node.dictionary();
}

const PropertyValue::Dictionary* find(const PropertyValue::Dictionary& parent, const std::string& key) {
    // Null stands both for a missing key and for a value that is not a dictionary, so callers need
    // one test.
    const auto it = parent.find(key);
    return it == parent.end() ? nullptr : it->second.dictionary();
}

// The well-formed part of a stored level, the rest reported: keys of the level's form whose values are
// dictionaries (or, on the boat level, records).
PropertyValue::Dictionary wellFormed(const PropertyValue& node, const char* levels, const std::string& path) {
    // Each character of `levels` is the key letter of one level, and the recursion passes on the
    // rest. With "tcb" the track level checks 't' and descends with "cb"; at "b" the next
    // character is the terminator, which marks the boat level, where values must be records.
    // `path` grows along the way so that reports name the exact spot.
    PropertyValue::Dictionary kept;
    const PropertyValue::Dictionary* entries = node.dictionary();
    if (!entries) {
        StoredValue::note("best times: " + path + " holds " + StoredValue::describe(node) +
                          ", not a dictionary; left out");
        return kept;
    }
    for (const auto& [key, value] : *entries) {
        const std::string at = path + "/" + key;
        if (!StoredValue::isLevelKey(key, levels[0])) {
            StoredValue::note("best times: " + at + " is not a key of its level; left out");
        } else if (levels[1] != '\0') {
            // A level left empty by its damage goes too.
            if (PropertyValue::Dictionary below = wellFormed(value, levels + 1, at); !below.empty())
                kept[key] = std::move(below);
        } else if (value.objectAs<BestStat>()) {
            kept[key] = value;
        } else {
            StoredValue::note("best times: " + at + " holds " + StoredValue::describe(value) +
                              ", not a record; left out");
        }
    }
    return kept;
}

} // namespace

BestTimesDictionary::~BestTimesDictionary() = default;

void BestTimesDictionary::addBestTime(int gamemode, int rozaClass, int rozaType, int trackType,
                                      float lapTime) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The path and record are made before the mode and lap are checked, so a call that stores no
    // time can still leave a new record with all fields 0.
    PropertyValue& leaf = level(level(mDic, StoredValue::levelKey('t', trackType)),
                                StoredValue::levelKey('c', rozaClass))[StoredValue::levelKey('b', rozaType)];
    BestStat* stat = leaf.objectAs<BestStat>();
    if (!stat) {
        stat = newAutoreleased<BestStat>();
        leaf = PropertyValue(stat);
    }
    // The mode selects a getter and setter pair, so the comparison below is written once for all
    // three best times. Modes 3 and 4 share the arcade time.
    float (BestStat::*get)() const = nullptr;
    void (BestStat::*set)(float) = nullptr;
    switch (gamemode) {
    case 3:
    case 4:
        get = &BestStat::bestTimeArcade, set = &BestStat::setBestTimeArcade;
        break;
    case 5:
        get = &BestStat::bestTimeTraining, set = &BestStat::setBestTimeTraining;
        break;
    case 2:
        get = &BestStat::bestTimeEvent, set = &BestStat::setBestTimeEvent;
        break;
    default:
        return;
    }
    // A lap of no time (or a broken clock's) would otherwise replace every real time above it.
    if (!(lapTime > 0) || !std::isfinite(lapTime))
        return;
    const float stored = (stat->*get)();
    // A stored time of 0 or below means none yet, so any valid lap replaces it. With 62.5 stored,
    // a lap of 61.8 is written, while 63.0 or an equal 62.5 changes nothing.
    if (stored <= 0 || stored > lapTime)
        (stat->*set)(lapTime);
}

// Returns the stored record itself, so later changes to it show through the pointer; null when the
// track, class or boat has no entry.
BestStat* BestTimesDictionary::getBestStat(int rozaClass, int rozaType, int trackType) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const PropertyValue::Dictionary* classes = find(mDic, StoredValue::levelKey('t', trackType));
    const PropertyValue::Dictionary* boats =
        classes ? find(*classes, StoredValue::levelKey('c', rozaClass)) : nullptr;
    if (!boats)
        return nullptr;
    const auto it = boats->find(StoredValue::levelKey('b', rozaType));
    return it == boats->end() ? nullptr : it->second.objectAs<BestStat>();
}

// A class without a time yields kNoTime, and a time that bestTime finds is below that, so the
// minimum picks the real one. When both are missing the result is kNoTime, not 0.
float BestTimesDictionary::bestLapAllTimeFor(int rozaClass, int trackType) const {
    return std::fmin(getBestTrainingTimeForClass(rozaClass, trackType),
                     getBestEventTimeForClass(rozaClass, trackType));
}

BestStat* BestTimesDictionary::getBestStatAllBoats() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The total is a new record, so summing leaves the stored ones alone. BestStat::add skips best
    // times, which therefore stay 0 in the result.
    BestStat* total = newAutoreleased<BestStat>();
    for (const auto& [trackKey, classes] : mDic)
        addBestStat(classes, total);
    return total;
}

BestStat* BestTimesDictionary::getBestStatForAllTrack(int rozaClass, int rozaType) const {
    // Held across the loop so that the sum reflects one moment, although getBestStat and add lock
    // again for themselves. Tracks outside the two constants are not counted, unlike in
    // getBestStatAllBoats.
    std::lock_guard lock(GlobalDataManager::careerLock());
    BestStat* total = newAutoreleased<BestStat>();
    for (int track = kFirstSummedTrack; track <= kLastSummedTrack; ++track)
        if (const BestStat* stat = getBestStat(rozaClass, rozaType, track))
            total->add(*stat);
    return total;
}

void BestTimesDictionary::addBestStat(const PropertyValue& node, BestStat* target) {
    // Descends until it meets records, so it works from any level of the tree; a value that is
    // neither dictionary nor record adds nothing. The caller holds the lock for the walk.
    if (const PropertyValue::Dictionary* children = node.dictionary()) {
        for (const auto& [key, child] : *children)
            addBestStat(child, target);
    } else if (const BestStat* stat = node.objectAs<BestStat>()) {
        target->add(*stat);
    }
}

void BestTimesDictionary::reset() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mDic.clear();
}

float BestTimesDictionary::bestTime(TimeOf time, std::optional<int> rozaClass, int trackType) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Starting from kNoTime makes it both the upper bound of the search and the answer when no
    // record has a time.
    float best = kNoTime;
    const PropertyValue::Dictionary* classes = find(mDic, StoredValue::levelKey('t', trackType));
    if (!classes)
        return best;
    for (const auto& [classKey, boats] : *classes) {
        // Without a class, each class on the track is searched; with one, the others are skipped
        // by key.
        if (rozaClass && classKey != StoredValue::levelKey('c', *rozaClass))
            continue;
        if (const PropertyValue::Dictionary* records = boats.dictionary())
            for (const auto& [boatKey, record] : *records)
                if (const BestStat* stat = record.objectAs<BestStat>()) {
                    const float seconds = (stat->*time)();
                    // Times of 0 or below mean none and must not win: records of -1, 71.4 and 69.9
                    // give 69.9.
                    if (seconds > 0 && seconds < best)
                        best = seconds;
                }
    }
    return best;
}

float BestTimesDictionary::getBestTrainingTimeForClass(int rozaClass, int trackType) const {
    return bestTime(&BestStat::bestTimeTraining, rozaClass, trackType);
}

float BestTimesDictionary::getBestTrainingTime(int trackType) const {
    return bestTime(&BestStat::bestTimeTraining, std::nullopt, trackType);
}

float BestTimesDictionary::getBestArcadeTimeForClass(int rozaClass, int trackType) const {
    return bestTime(&BestStat::bestTimeArcade, rozaClass, trackType);
}

float BestTimesDictionary::getBestArcadeTime(int trackType) const {
    return bestTime(&BestStat::bestTimeArcade, std::nullopt, trackType);
}

float BestTimesDictionary::getBestEventTimeForClass(int rozaClass, int trackType) const {
    return bestTime(&BestStat::bestTimeEvent, rozaClass, trackType);
}

float BestTimesDictionary::getBestEventTime(int trackType) const {
    return bestTime(&BestStat::bestTimeEvent, std::nullopt, trackType);
}

PropertyValue::Dictionary BestTimesDictionary::dic() const {
    // The returned dictionary is copied while the lock is held.
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mDic;
}

void BestTimesDictionary::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // dic() has released its lock by the time the coder runs, so encoding works on the copy.
    coder.encode(kDicKey, PropertyValue(dic()));
}

BestTimesDictionary* BestTimesDictionary::initWithCoder(platform::KeyedUnarchiver& coder) {
    BestTimesDictionary* record = newAutoreleased<BestTimesDictionary>();
    // Without the key the record stays empty. The letters must match, in order, the key letters
    // addBestTime uses, or its own saved entries would be left out on loading.
    if (coder.containsKey(kDicKey))
        record->mDic = wellFormed(coder.decode(kDicKey), "tcb", kDicKey);
    return record;
}
