/*
 * Keeps a list of pilots under a name, a category and a class mask, and finds a pilot by id or by
 * position. Initialising again empties the list and replaces the other three values. The lookups
 * hand out plain pointers while the list keeps its references, and they take the same career lock
 * as the changes, so a search cannot meet a list that is being extended.
 */
#include "career/League.h"

#include "career/GlobalDataManager.h"
#include "career/Pilot.h"

#include <mutex>

std::string League::keyForCategory(int category) {
    switch (category) {
    case 0:
        return "A";
    case 1:
        return "B";
    default:
        return "";
    }
}

std::string League::nameForCategory(int category) {
    switch (category) {
    case 0:
        return "League A";
    case 1:
        return "League B";
    default:
        return "";
    }
}

League::~League() = default;

bool League::initWithCategory(int category, int rozaClassMask) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mName = nameForCategory(category);
    mPilots.clear();
    mRozaClass = rozaClassMask;
    mCategory = category;
    return true;
}

void League::addPilot(Pilot* pilot) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Null is dropped here, which lets getPilotWithID call into each entry without a check.
    if (pilot)
        mPilots.emplace_back(pilot);
}

Pilot* League::getPilotWithID(int pilotID) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const RefPtr<Pilot>& pilot : mPilots)
        if (pilot->getPilotID() == pilotID)
            return pilot.get();
    return nullptr;
}

Pilot* League::pilotAt(int index) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (index < 0 || std::size_t(index) >= mPilots.size())
        return nullptr;
    return mPilots[std::size_t(index)].get();
}

void League::setName(std::string name) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mName = std::move(name);
}
