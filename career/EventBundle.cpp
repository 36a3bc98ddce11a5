/*
 * Groups the events of one licence category in playing order and derives the category's trophy
 * from theirs. Initialisation reads the saved trophy first and then builds the events, each of
 * which loads its own progress. After a result, updateTrophy works out the new trophy and how far
 * it moved, and save stores it. The career lock is held across calls into the events, which take
 * it again.
 */
#include "career/EventBundle.h"

#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/StoredValue.h"

#include <algorithm>
#include <mutex>

namespace {

// Indexed by category, so check with isCategory first.
constexpr int kGoldPrizes[LicenseBundle::kCategoryCount] = {800, 1200, 1750, 2500};

bool isCategory(int category) {
    return category >= 0 && category < LicenseBundle::kCategoryCount;
}

} // namespace

std::string EventBundle::cardFrameNameForCategory(int category) {
    // The event cards are the licence categories' cards.
    return LicenseBundle::cardFrameNameForCategory(category);
}

// Used for both reading and saving, so changing it would lose sight of trophies already stored.
std::string EventBundle::trophyKey(int category) {
    return "cat" + std::to_string(category) + "boy";
}

EventBundle::EventBundle() = default;
EventBundle::~EventBundle() = default;

bool EventBundle::initDefaultForCategory(int category) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mCardImageName = cardFrameNameForCategory(category);
    mBundleEvents.clear();
    mLicenseCategory = category;
    mBundleGoldPrize = isCategory(category) ? kGoldPrizes[category] : 0;
    // Only category 0 starts open. The lock is not part of save, so the others start locked on
    // each initialisation until unlock is called.
    mIsLocked = category != 0;
    // A trophy outside the scale would let updateTrophy pay the prize again and again.
    mCurrentTrophy = static_cast<int>(
        StoredValue::integerInRange(CloudUserDefaults::objectForKey(trophyKey(category)),
                                    CloudUserDefaults::mirroredKey(trophyKey(category)), 0, 3));
    for (const RefPtr<Event>& event : Event::createBundleForCategory(category))
        addEvent(event.get());
    return true;
}

void EventBundle::addEvent(Event* event) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // An event added twice would be counted twice, and the search for its neighbour would stop at
    // the first copy.
    if (!event || std::find(mBundleEvents.begin(), mBundleEvents.end(), event) != mBundleEvents.end())
        return;
    mBundleEvents.emplace_back(event);
    event->setBundle(this);
}

Event* EventBundle::getNextEventFrom(const Event* event) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = std::find(mBundleEvents.begin(), mBundleEvents.end(), event);
    // The end is tested first, because stepping past it is undefined. The last event and one from
    // another bundle both give null.
    if (it == mBundleEvents.end() || it + 1 == mBundleEvents.end())
        return nullptr;
    return (it + 1)->get();
}

Event* EventBundle::getBeforeEventFrom(const Event* event) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = std::find(mBundleEvents.begin(), mBundleEvents.end(), event);
    if (it == mBundleEvents.end() || it == mBundleEvents.begin())
        return nullptr;
    return (it - 1)->get();
}

// Trophies run from 0 to 3, so 3 counts the golds only and 1 counts each event with a trophy.
int EventBundle::completedEventsWithAtLeast(int trophy) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return static_cast<int>(
        std::count_if(mBundleEvents.begin(), mBundleEvents.end(),
                      [trophy](const RefPtr<Event>& event) { return event->getTrophy() >= trophy; }));
}

bool EventBundle::isCompleted() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return std::all_of(mBundleEvents.begin(), mBundleEvents.end(),
                       [](const RefPtr<Event>& event) { return event->getTrophy() > 0; });
}

// The bundle is worth its weakest event. With 1 held and events at 3, 2 and 2, the lowest is 2 and
// the step is 1; a second call returns 0, so the step has to be used when it is returned. It is
// negative when an event has fallen back.
int EventBundle::updateTrophy() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    int lowest = 3;
    for (const RefPtr<Event>& event : mBundleEvents)
        lowest = std::min(lowest, event->getTrophy());
    const int step = lowest - mCurrentTrophy;
    mCurrentTrophy = lowest;
    return step;
}

// Stores the trophy as last worked out, so updateTrophy has to run before it.
void EventBundle::save() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    CloudUserDefaults::setInteger(mCurrentTrophy, trophyKey(mLicenseCategory));
}

void EventBundle::unlock() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mIsLocked = false;
}

// Each event saves itself, but the bundle's own trophy stays as it was until updateTrophy runs.
void EventBundle::resetAll() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<Event>& event : mBundleEvents)
        event->resetForDebug();
}

void EventBundle::unlockAll() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<Event>& event : mBundleEvents)
        event->unlockForDebug();
}

bool EventBundle::isLocked() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mIsLocked;
}

int EventBundle::currentTrophy() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentTrophy;
}
