#pragma once

#include "engine/core/base/VLTypes.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <map>
#include <string>

class PilotLeagueInfo;

// A racer of the career: the player (PilotPlayer) or one of the 85 computer-driven pilots (PilotNpc), with
// a display name, a boat colour, per league the boat it races (PilotLeagueInfo) and its current league.
//
// The mutating operations take the career lock (GlobalDataManager::careerLock).
class Pilot : public Ref {
public:
    static constexpr const char* kWrongNumber = "Wrong number";
    static constexpr int kPilotCount = 85;

    // The display name of a computer-driven pilot 0-84; "Wrong number" for any other id.
    static std::string getNameForPilotID(int pilotID);

    Pilot() = default;
    ~Pilot() override;

    // The name, no current league (-1) and no league information.
    [[nodiscard]] bool initWithName(std::string name);
    // initWithName with the id's display name, then the id.
    [[nodiscard]] bool initWithPilotID(int pilotID);

    int getPilotID() const { return mPilotID; }
    const std::string& name() const { return mName; }
    void setName(std::string name);
    int currentLeague() const;
    vlColor3B rozaColor() const { return mRozaColor; }

    // Stores the information under the league's key, replacing any earlier one.
    void addLeagueInfo(PilotLeagueInfo* info, int leagueCategory);
    // The information under the league's key; null when there is none.
    PilotLeagueInfo* getLeagueInfo(int leagueCategory) const;
    PilotLeagueInfo* getCurrentLeagueInfo() const;
    // Takes effect only for a league the pilot holds information for.
    void setCurrentLeague(int leagueCategory);

    // League key -> information.
    using LeagueInfoDictionary = std::map<std::string, RefPtr<PilotLeagueInfo>, std::less<>>;
    const LeagueInfoDictionary& leagueInfoDic() const { return mLeagueInfoDic; }

protected:
    std::string mName;
    vlColor3B mRozaColor{0, 0, 0};
    LeagueInfoDictionary mLeagueInfoDic;
    std::int32_t mCurrentLeague = -1;
    std::int32_t mPilotID = 0;
};
