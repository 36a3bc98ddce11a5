#pragma once

#include "career/GunAttributes.h"
#include "career/Pilot.h"
#include "career/RozaAttributes.h"

#include <cstdint>

// One of the 85 computer-driven pilots, ids 0 to 84: on top of its name and colour, how often it makes
// mistakes, what it adds to its boat's and its guns' attributes, its gun choices and the boat it races (in
// its league-0 information, under class key 0). Nothing of it is stored; the save-data manager makes all of
// them at every load, and the race's opponents read them.
class PilotNpc : public Pilot {
public:
    PilotNpc() = default;

    // The pilot, no guns (-1) and no active system (0), the values of the id's row, league-0 information with
    // the row's boat under class key 0, and league 0 current.
    [[nodiscard]] bool initWithPilotID(int pilotID);
    // Fills colour, mistake percentage, boosts and guns from the id's row (the row of 84 for an id outside
    // 0-83) and answers the row's boat type.
    int generateAIAndGetRozaTypeFor(int pilotID);

    // The boat under class key 0 of the league-0 information (0 without one).
    int currentRozaType() const;
    // Stores the boat under class key 0 of the league-0 information; true.
    bool setCurrentRoza(int rozaType);

    int mistakeProb() const { return mMistakeProb; }
    int getMistakeProbability() const { return mMistakeProb; }
    const RozaAttributes& rozaAttributesBoost() const { return mRozaAttributesBoost; }
    void setRozaAttributesBoost(const RozaAttributes& boost) { mRozaAttributesBoost = boost; }
    const GunAttributes& gunAttributesBoost() const { return mGunAttributesBoost; }
    void setGunAttributesBoost(const GunAttributes& boost) { mGunAttributesBoost = boost; }
    int primaryGunType() const { return mPrimaryGunType; }
    int secondaryGunType() const { return mSecondaryGunType; }
    int activeSystemType() const { return mActiveSystemType; }

private:
    std::int32_t mMistakeProb = 0;
    RozaAttributes mRozaAttributesBoost;
    GunAttributes mGunAttributesBoost;
    std::int32_t mPrimaryGunType = -1;
    std::int32_t mSecondaryGunType = -1;
    std::int32_t mActiveSystemType = 0;
};
