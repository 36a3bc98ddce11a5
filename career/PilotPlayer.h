#pragma once

#include "career/Pilot.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RozaStats;

// The player as a pilot: the name, the boats owned, the two currencies (gold and tools, each as what can
// be spent and as the all-time total) and, in its league-0 information, the current boat per class.
//
// It loads itself from the profile's save data when made. Every change of a currency is written at once:
// "gold" and "tool" as base32 text of the decimal number, and the all-time totals crossed, "toolall" holding
// the gold and "goldall" the tools, as stored data has always had them. The boats ("pouetpouet"), the
// league information ("bouettebouette", with "rozaDic") and the league ("linguini") are written by `save`.
//
// Currency operations come from the race's end-of-race queue as well as the main thread: every operation
// takes the career lock (GlobalDataManager::careerLock). Currency arithmetic stops at the 32-bit limits.
class PilotPlayer : public Pilot {
public:
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kToolKey = "tool";
    static constexpr const char* kGoldKey = "gold";
    // All-time gold is stored under "toolall" and all-time tools under "goldall".
    static constexpr const char* kAllTimeGoldKey = "toolall";
    static constexpr const char* kAllTimeToolKey = "goldall";
    static constexpr const char* kBoatsOwnedKey = "pouetpouet";
    static constexpr const char* kLeagueInfoKey = "bouettebouette";
    static constexpr const char* kCurrentLeagueKey = "linguini";

    PilotPlayer() = default;
    ~PilotPlayer() override;

    // The pilot's plain start, then load.
    [[nodiscard]] bool init();
    // Reads the name, the currencies, the owned boats, the league information and the league, by the rule
    // of StoredValue: what cannot be read is kept aside and starts afresh (0, no boats, no information).
    void load();
    // The stored name when there is one; else on profile 0 "player1", stored at once; else none.
    void loadName();
    // saveName, saveCurrency, then the boats, the league information and the league.
    void save() const;
    void saveName() const;
    void saveCurrency() const;
    // No name, no gold or tools to spend (the all-time totals stay), no boats, no league information and no
    // league (-1). Writes nothing.
    void reset();

    // Both current and all-time grow by the amount.
    void addGold(std::int32_t amount);
    void addTool(std::int32_t amount);
    // The same, the currency saved together with `alongside`, values under keys of no profile (a purchase's
    // credited mark), in one step of the defaults: no synchronize writes the one without the other. False,
    // changing nothing, when the defaults refuse them.
    bool addGold(std::int32_t amount, platform::PropertyValue::Dictionary alongside);
    bool addTool(std::int32_t amount, platform::PropertyValue::Dictionary alongside);
    // Spends from the current amount; false, changing nothing, for more than the balance or less than 0, so
    // no balance is driven below zero. A balance stored negative stays as it is.
    bool spendGold(std::int32_t amount);
    bool spendTool(std::int32_t amount);
    std::int32_t currentGold() const;
    std::int32_t currentTool() const;
    std::int32_t allTimeGold() const;
    std::int32_t allTimeTool() const;

    const std::vector<RefPtr<RozaStats>>& boatsOwnedList() const { return mBoatsOwned; }
    // Appends the boat unless hasRoza; does not save.
    bool addRoza(RozaStats* boat);
    // This very boat is owned, or one of its type.
    bool hasRoza(const RozaStats* boat) const;
    bool hasRozaType(int rozaType) const;
    bool hasRozaClass(int rozaClass) const;
    // The first owned boat of the type; null when none.
    RozaStats* rozaWithType(int rozaType) const;
    // The types of the owned boats of the class; when there are none, those of every lower class. In owned
    // order.
    std::vector<int> rozaArrayFor(int rozaClass) const;
    // Records the owned type as current for its class; false when no owned boat has the type or there is no
    // league-0 information.
    bool setCurrentRoza(int rozaType);
    // The type recorded for the class when an owned boat of that class has it; else the first owned boat of
    // the class; else -1. (A record can name a boat no longer owned: the records are not copied to the cloud
    // with the boats.)
    int currentRozaTypeFor(int rozaClass) const;
    // rozaWithType of currentRozaTypeFor: null when the class has no boat.
    RozaStats* currentRozaStatsFor(int rozaClass) const;
    // "owned / every boat of every class".
    std::string rozaOwnedformatted() const;

private:
    // The stored currency under the key; 0 when missing or unreadable (then kept aside).
    static std::int32_t loadCurrency(const char* key);
    // The stored number under the key, brought into the 32-bit range; nothing when missing or unreadable
    // (then kept aside).
    static std::optional<std::int32_t> loadWholeNumber(const char* key);
    void loadBoats();
    void loadLeagueInfos();
    // saveCurrency's values with `alongside`, in one step; false when the defaults refuse them.
    bool storeCurrency(platform::PropertyValue::Dictionary alongside) const;
    // Adds to a balance and its all-time total, stored with `alongside`; restored when that fails.
    bool addCurrency(std::int32_t& current, std::int32_t& allTime, std::int32_t amount,
                     platform::PropertyValue::Dictionary alongside);

    std::vector<RefPtr<RozaStats>> mBoatsOwned;
    std::int32_t mCurrentGold = 0;
    std::int32_t mAllTimeGold = 0;
    std::int32_t mCurrentTool = 0;
    std::int32_t mAllTimeTool = 0;
};
