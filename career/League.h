#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class Pilot;

// A group of pilots racing boats of the classes in its mask. The game makes one, league 0 ("A", every
// class), holding the 85 computer-driven pilots, in which the events find their opponents by id.
//
// The mutating operations take the career lock (GlobalDataManager::careerLock).
class League : public Ref {
public:
    // "A" for 0, "B" for 1, the empty text for anything else.
    static std::string keyForCategory(int category);
    // "League A" for 0, "League B" for 1, the empty text for anything else.
    static std::string nameForCategory(int category);

    League() = default;
    ~League() override;

    // Its category's name, no pilots, the class mask and the category.
    [[nodiscard]] bool initWithCategory(int category, int rozaClassMask);

    // Whether the class shares a bit with the mask.
    bool isAdmissible(int rozaClass) const { return (rozaClass & mRozaClass) != 0; }
    void addPilot(Pilot* pilot);
    // The first pilot in list order with the id; null when there is none.
    Pilot* getPilotWithID(int pilotID) const;
    // Null for an index that is negative or not below the count.
    Pilot* pilotAt(int index) const;

    const std::string& name() const { return mName; }
    void setName(std::string name);
    const std::vector<RefPtr<Pilot>>& pilots() const { return mPilots; }
    int category() const { return mCategory; }
    int rozaClass() const { return mRozaClass; }

private:
    std::string mName;
    std::vector<RefPtr<Pilot>> mPilots;
    std::int32_t mCategory = 0;
    std::int32_t mRozaClass = 0;
};
