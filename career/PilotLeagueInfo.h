#pragma once

#include "platform/core/Ref.h"

#include <map>
#include <optional>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Which boat a pilot races in one league: boat-class key (its decimal text) -> boat type. The player's
// current boat per class lives here, under the class bit; the computer-driven pilots keep their one boat
// under class key 0.
//
// Archiving ignores the coder: it writes the dictionary to the plain per-profile key "rozaDic", and reading
// takes it from there. Every information of a profile thus shares one stored dictionary, the last archived
// winning; only the player's is ever archived, inside its "bouettebouette", and "rozaDic" never goes to the
// cloud. Archived under the class name "PilotLeagueInfo" (registerCareerCoders).
//
// The mutating operations take the career lock (GlobalDataManager::careerLock).
class PilotLeagueInfo : public Ref {
public:
    static constexpr const char* kCodingClassName = "PilotLeagueInfo";
    static constexpr const char* kRozaDicKey = "rozaDic";

    // Class key text -> boat type.
    using RozaDictionary = std::map<std::string, int, std::less<>>;

    PilotLeagueInfo() = default;

    // An empty dictionary, then the type under the class key.
    [[nodiscard]] bool initWithRoza(int rozaType, int classKey);

    void setCurrentRozaType(int rozaType, int classKey);
    // The stored type; 0 when the class key has none.
    int currentRozaType(int classKey) const;
    // The stored type; nothing when the class key has none, which currentRozaType cannot tell from type 0.
    std::optional<int> storedRozaType(int classKey) const;
    // Keeps the dictionary it has (an empty one otherwise).
    void createRozaDic() {}
    RozaDictionary currentRozaDic() const;

    // Stores the dictionary under "rozaDic"; the coder gets nothing.
    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased, with the dictionary stored under "rozaDic". A stored value that is not such a
    // dictionary is kept aside (StoredValue) and read as an empty one; entries whose key or type is not a
    // whole number are left out, the whole value kept aside.
    [[nodiscard]] static PilotLeagueInfo* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    RozaDictionary mCurrentRozaDic;
};
