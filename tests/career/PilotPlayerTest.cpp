/*
 * Drives a player through stored defaults: a test writes raw values under the save keys, loads a
 * player from them, changes it, then reads the keys back or loads a second player. Currency
 * changes reach the store at once, while boats, league information and the chosen league are
 * written by save. Stored values that cannot be read are replaced by defaults in memory and copied
 * aside, which the tests check through the copies helpers. Tests that loop over cases share one
 * store, so each round clears old copies and overwrites the keys it depends on.
 */
#include "career/PilotPlayer.h"
#include "app/settings/NSDataZip.h"
#include "career/CloudUserDefaults.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/PilotLeagueInfo.h"
#include "career/RozaStats.h"

#include "CareerTestSupport.h"

#include <limits>

namespace {

using platform::Defaults;
using platform::KeyedArchiver;
using platform::PropertyValue;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class PilotPlayerTest : public SaveDataTest {
protected:
    // init reads the stored values, so a second call stands for a restart and sees just what
    // earlier players wrote.
    static RefPtr<PilotPlayer> loaded() {
        const RefPtr<PilotPlayer> player = RefPtr<PilotPlayer>::make();
        EXPECT_TRUE(player->init());
        return player;
    }
    static std::string base32(const std::string& text) {
        return NSDataZip::base32String(NSDataZip::bytesOf(text));
    }
    // The text a stored currency decodes to.
    static std::string decoded(const char* key) {
        // A value that is no string, or a string that is not base32, gives the marker text, so a
        // comparison with an expected number fails visibly instead of crashing.
        const PropertyValue stored = CloudUserDefaults::objectForKey(key);
        const std::string* text = stored.string();
        const auto bytes = text ? NSDataZip::dataWithBase32String(*text) : std::nullopt;
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(unreadable)";
    }
    // Takes the totals in their logical order and crosses them while writing, so callers can think
    // in gold and tools.
    static void storeCurrencies(const std::string& gold, std::int64_t allTimeGold, const std::string& tool,
                                std::int64_t allTimeTool) {
        CloudUserDefaults::setString(base32(gold), "gold");
        CloudUserDefaults::setInteger(allTimeGold, "toolall");
        CloudUserDefaults::setString(base32(tool), "tool");
        CloudUserDefaults::setInteger(allTimeTool, "goldall");
    }
    // A player owning the types in order.
    static RefPtr<PilotPlayer> owning(std::initializer_list<int> types) {
        // Starts from whatever is stored, so the types must not already be among the saved boats,
        // or addRoza refuses them and the expectation fails.
        const RefPtr<PilotPlayer> player = loaded();
        for (int type : types)
            EXPECT_TRUE(player->addRoza(RozaStats::createRozaStatsFromType(type)));
        return player;
    }
};

TEST_F(PilotPlayerTest, AFirstStartNamesOnlyTheFirstProfile) {
    const RefPtr<PilotPlayer> first = loaded();
    EXPECT_EQ(first->name(), "player1");
    EXPECT_EQ(CloudUserDefaults::objectForKey("name"), PropertyValue("player1"));
    EXPECT_TRUE(first->boatsOwnedList().empty());
    EXPECT_EQ(first->currentGold(), 0);
    EXPECT_EQ(first->currentTool(), 0);
    EXPECT_EQ(first->allTimeGold(), 0);
    EXPECT_EQ(first->allTimeTool(), 0);
    // 15 is 1 + 2 + 4 + 8, every class bit used in these tests, so the right-hand number counts
    // the menu's boats of all those classes.
    EXPECT_EQ(first->rozaOwnedformatted(), "0 / " + std::to_string(RozaStats::RozaOrderForMenu(15).size()));
    EXPECT_EQ(first->currentLeague(), 0) << "no league stored";

    // Another profile reads its own keys: the name stored for the first one does not show up here,
    // and no default name is given.
    GlobalSettings::sharedInstance()->setCurrentProfile(2);
    const RefPtr<PilotPlayer> third = loaded();
    EXPECT_EQ(third->name(), "");
    EXPECT_EQ(third->currentLeague(), 0);
    EXPECT_FALSE(CloudUserDefaults::valueForKey("name"));
    // Saving a player with an empty name must not create the key; the name is stored once it has
    // been set and saveName is called.
    third->save();
    EXPECT_FALSE(CloudUserDefaults::valueForKey("name"));
    third->setName("Skipper");
    third->saveName();
    EXPECT_EQ(loaded()->name(), "Skipper");
}

// The all-time totals are stored crossed: "toolall" holds the gold, "goldall" the tools.
TEST_F(PilotPlayerTest, CurrencyChangesAreStoredAtOnceWithTheTotalsCrossed) {
    storeCurrencies("1000", 5000, "80", 700);
    const RefPtr<PilotPlayer> player = loaded();
    EXPECT_EQ(player->currentGold(), 1000);
    EXPECT_EQ(player->allTimeGold(), 5000);
    // Adding raises balance and total alike: 1000 + 300 = 1300 and 5000 + 300 = 5300. The store is
    // checked without a call to save.
    player->addGold(300);
    EXPECT_EQ(player->currentGold(), 1300);
    EXPECT_EQ(player->allTimeGold(), 5300);
    EXPECT_EQ(decoded("gold"), "1300");
    EXPECT_EQ(CloudUserDefaults::integerForKey("toolall"), 5300);

    // Spending lowers the balance alone: 80 - 50 = 30, while the total of tools ever earned stays
    // 700.
    EXPECT_TRUE(player->spendTool(50));
    EXPECT_EQ(player->currentTool(), 30);
    EXPECT_EQ(player->allTimeTool(), 700);
    EXPECT_EQ(decoded("tool"), "30");
    EXPECT_EQ(CloudUserDefaults::integerForKey("goldall"), 700);
    player->addTool(5);
    EXPECT_TRUE(player->spendGold(1300));
    // The fresh player shows 30 + 5 = 35 tools and a total of 705; spending exactly the whole
    // balance of 1300 gold was allowed and left 0.
    const RefPtr<PilotPlayer> again = loaded();
    EXPECT_EQ(again->currentGold(), 0);
    EXPECT_EQ(again->currentTool(), 35);
    EXPECT_EQ(again->allTimeGold(), 5300);
    EXPECT_EQ(again->allTimeTool(), 705);
}

// No spend drives a balance below zero; a balance stored negative still loads and is written back as it is.
TEST_F(PilotPlayerTest, SpendingPastTheBalanceIsRefusedAndChangesNothing) {
    storeCurrencies("100", 100, "-50", 0);
    const RefPtr<PilotPlayer> player = loaded();
    const std::string storedGold = decoded("gold");
    // 101 is one more than the balance. A negative amount is refused too, since subtracting it
    // would raise the balance.
    EXPECT_FALSE(player->spendGold(101));
    EXPECT_FALSE(player->spendGold(-5));
    EXPECT_EQ(player->currentGold(), 100);
    EXPECT_EQ(decoded("gold"), storedGold);
    EXPECT_EQ(player->currentTool(), -50);
    EXPECT_FALSE(player->spendTool(1));
    EXPECT_EQ(decoded("tool"), "-50");
    EXPECT_TRUE(player->spendGold(100));
    EXPECT_EQ(player->currentGold(), 0);
}

TEST_F(PilotPlayerTest, CurrenciesStopAtTheLimitsOfTheirRange) {
    // One stored text serves for both currencies; expectedLoaded is the balance after reading,
    // expectedAfter the one after add.
    struct Case {
        const char* what;
        std::string stored;
        std::int32_t add;
        std::int32_t expectedLoaded;
        std::int32_t expectedAfter;
    };
    // Both reading and adding clamp to 32 bits. Ten below the top plus 100 would pass it by 90 and
    // stops at kMax; kMin plus kMin stays kMin instead of wrapping round to 0.
    const Case cases[] = {
        {"near the top", std::to_string(kMax - 10), 100, kMax - 10, kMax},
        {"beyond the top", "99999999999999999999", 1, kMax, kMax},
        {"beyond the bottom", "-99999999999", -1, kMin, kMin},
        {"at the bottom", std::to_string(kMin), kMin, kMin, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gold total starts one below the limit, so the additions of 1 and 100 push it to or
        // past the edge as well.
        storeCurrencies(c.stored, kMax - 1, c.stored, 0);
        const RefPtr<PilotPlayer> player = loaded();
        EXPECT_EQ(player->currentGold(), c.expectedLoaded);
        EXPECT_EQ(player->currentTool(), c.expectedLoaded);
        player->addGold(c.add);
        player->addTool(c.add);
        EXPECT_EQ(player->currentGold(), c.expectedAfter);
        EXPECT_EQ(player->currentTool(), c.expectedAfter);
        // The clamped number is also what gets stored, so the next start reads a value inside the
        // range.
        EXPECT_EQ(decoded("gold"), std::to_string(c.expectedAfter));
        EXPECT_LE(player->allTimeGold(), kMax);
        // A number too large for the range still counts as readable: it is clamped, and no copy is
        // set aside.
        EXPECT_TRUE(copies().empty());
    }
}

// A stored currency that cannot be read counts 0 and its stored value is kept beside the defaults file
// before the next change writes over it; a readable one is read as the platform's intValue reads text.
TEST_F(PilotPlayerTest, UnreadableCurrenciesAreKeptAsideAndCountZero) {
    struct Case {
        const char* what;
        PropertyValue stored;
        std::int32_t expected;
        bool keptAside;
    };
    // Storage type matters as much as content: the data bytes '1', '2' and the integer 1300 count
    // 0 because a base32 string is expected. In the UTF-8 case the leading 0x31 is the digit 1,
    // yet the whole text is refused. " +12 coins" gives 12: the leading space and sign are
    // accepted and reading stops at the text.
    const Case cases[] = {
        {"not base32", PropertyValue("GEZDA!!"), 0, true},
        {"not UTF-8", PropertyValue(NSDataZip::base32String(NSDataZip::Data{0x31, 0xFF, 0xFE})), 0, true},
        {"not a number", PropertyValue(base32("lots")), 0, true},
        {"empty", PropertyValue(""), 0, true},
        {"data", PropertyValue(PropertyValue::Data{'1', '2'}), 0, true},
        {"an integer", PropertyValue(1300), 0, true},
        {"a number with text after it", PropertyValue(base32(" +12 coins")), 12, false},
        {"a negative number", PropertyValue(base32("-7")), -7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies from the previous case have to go, or they would be mistaken for this one's.
        removeCopies();
        CloudUserDefaults::setObject(c.stored, "gold");
        const RefPtr<PilotPlayer> player = loaded();
        EXPECT_EQ(player->currentGold(), c.expected);
        if (!c.keptAside) {
            EXPECT_TRUE(copies().empty());
            continue;
        }
        // Data and text are compared byte for byte with the copy. Other kinds have no bytes of
        // their own, so for them the copy is parsed as a property list and compared as a value.
        const PropertyValue::Data* data = c.stored.data();
        const std::string raw = data                ? std::string(data->begin(), data->end())
                                : c.stored.string() ? *c.stored.string()
                                                    : std::string();
        const std::string kept = onlyCopyOf(CloudUserDefaults::mirroredKey("gold"));
        if (c.stored.string() || data)
            EXPECT_EQ(kept, raw);
        else
            EXPECT_EQ(PropertyValue::fromPlist(NSDataZip::bytesOf(kept)), c.stored);
        // The copy was already there after loading, so this write over the damaged value loses
        // nothing; 0 + 5 shows that counting restarts from zero.
        player->addGold(5);
        EXPECT_EQ(decoded("gold"), "5");
    }
}

TEST_F(PilotPlayerTest, ClassListsFollowTheOwnedOrderAndFallBackToLowerClasses) {
    // Boats 1 and 0 are of class 1 and boat 6 is of class 2. With nothing owned in class 4 or 8,
    // the list holds the lower classes in the order owned, so 6 stays between 1 and 0.
    const RefPtr<PilotPlayer> player = owning({1, 6, 0});
    EXPECT_EQ(player->rozaArrayFor(1), (std::vector<int>{1, 0}));
    EXPECT_EQ(player->rozaArrayFor(2), (std::vector<int>{6}));
    EXPECT_EQ(player->rozaArrayFor(4), (std::vector<int>{1, 6, 0}));
    EXPECT_EQ(player->rozaArrayFor(8), (std::vector<int>{1, 6, 0}));
    EXPECT_TRUE(player->hasRozaClass(2));
    // hasRozaClass does not fall back: it answers for the class itself, even where rozaArrayFor
    // returns boats of lower classes.
    EXPECT_FALSE(player->hasRozaClass(4));
    EXPECT_EQ(player->rozaOwnedformatted().substr(0, 4), "3 / ");
}

TEST_F(PilotPlayerTest, ABoatIsOwnedOncePerType) {
    const RefPtr<PilotPlayer> player = owning({6});
    RozaStats* owned = player->rozaWithType(6);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(player->hasRoza(owned));
    // Ownership goes by type: the same object, a new object of type 6 and null are all refused,
    // and the list keeps its single entry.
    EXPECT_FALSE(player->addRoza(owned));
    EXPECT_FALSE(player->addRoza(RozaStats::createRozaStatsFromType(6)));
    EXPECT_FALSE(player->addRoza(nullptr));
    EXPECT_EQ(player->boatsOwnedList().size(), 1u);
    EXPECT_EQ(player->rozaWithType(7), nullptr);
}

// A class never chosen answers a boat of that class, or none: never a boat of another class.
TEST_F(PilotPlayerTest, TheCurrentBoatOfAClassIsAlwaysOneOfThatClass) {
    const RefPtr<PilotPlayer> player = owning({6, 1, 0});
    const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
    // Starts the information with boat -1 under class key 0, an entry that must survive the
    // choices made below.
    ASSERT_TRUE(info->initWithRoza(-1, 0));
    EXPECT_FALSE(player->setCurrentRoza(0)) << "no league-0 information yet";
    player->addLeagueInfo(info.get(), 0);

    // With no choice recorded, the first owned boat of the class is the answer: in the order 6, 1,
    // 0 that is 1 for class 1. Class 4 has none, so the type is -1 and the stats are null.
    EXPECT_EQ(player->currentRozaTypeFor(1), 1);
    EXPECT_EQ(player->currentRozaTypeFor(2), 6);
    EXPECT_EQ(player->currentRozaTypeFor(4), -1);
    EXPECT_EQ(player->currentRozaStatsFor(4), nullptr);
    EXPECT_TRUE(player->setCurrentRoza(0));
    // Boat 18 is not owned, so the call fails and the choice of boat 0 stays.
    EXPECT_FALSE(player->setCurrentRoza(18));
    EXPECT_EQ(player->currentRozaTypeFor(1), 0);
    EXPECT_EQ(player->currentRozaStatsFor(1), player->rozaWithType(0));
    // The choice is filed under the boat's class, here 0 under "1". Answers given by default are
    // not recorded, so class 2 has no entry. The player works on this very object, not on a copy.
    EXPECT_EQ(info->currentRozaDic(), (PilotLeagueInfo::RozaDictionary{{"0", -1}, {"1", 0}}));
    // A record of a boat no longer owned, or of another class, gives way to an owned boat of the class.
    info->setCurrentRozaType(30, 2);
    // Boat 6 is owned but belongs to class 2, so this record under class 1 is passed over and the
    // first owned boat of class 1, type 1, is returned.
    info->setCurrentRozaType(6, 1);
    EXPECT_EQ(player->currentRozaTypeFor(2), 6);
    EXPECT_EQ(player->currentRozaTypeFor(1), 1);
}

TEST_F(PilotPlayerTest, SavedBoatsChoicesAndLeagueComeBack) {
    storeCurrencies("250", 900, "12", 40);
    {
        // This player lives only inside the block, so what comes back later has passed through the
        // store.
        const RefPtr<PilotPlayer> player = owning({6, 0});
        const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        ASSERT_TRUE(info->initWithRoza(-1, 0));
        // The information has to be added before the league and the boat are chosen, as both
        // choices depend on it.
        player->addLeagueInfo(info.get(), 0);
        player->setCurrentLeague(0);
        ASSERT_TRUE(player->setCurrentRoza(6));
        // An upgrade deep inside a boat shows that equipment is saved with the boat and not just
        // its type.
        player->rozaWithType(0)->getEquipmentSlots(0)->equipmentArray().front()->setUpgradeTo(2);
        player->save();
    }
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 0);
    EXPECT_TRUE(Defaults::standard().contains("11rozaDic"));
    const RefPtr<PilotPlayer> back = loaded();
    ASSERT_EQ(back->boatsOwnedList().size(), 2u);
    EXPECT_EQ(back->boatsOwnedList()[0]->rozaInfos().rozaType, 6);
    EXPECT_EQ(back->rozaWithType(0)->getEquipmentSlots(0)->equipmentArray().front()->nbUpgrade(), 2);
    EXPECT_EQ(back->currentLeague(), 0);
    EXPECT_EQ(back->currentRozaTypeFor(2), 6);
    EXPECT_EQ(back->currentGold(), 250);
    EXPECT_EQ(back->allTimeTool(), 40);
    EXPECT_TRUE(copies().empty());

    // Clears name, balances, boats and league information in memory, and the league becomes -1.
    // The all-time gold stays at 900, and the stored balance of 250 is still there for the next
    // load.
    back->reset();
    EXPECT_EQ(back->name(), "");
    EXPECT_EQ(back->currentGold(), 0);
    EXPECT_EQ(back->currentTool(), 0);
    EXPECT_EQ(back->allTimeGold(), 900);
    EXPECT_TRUE(back->boatsOwnedList().empty());
    EXPECT_TRUE(back->leagueInfoDic().empty());
    EXPECT_EQ(back->currentLeague(), -1);
    EXPECT_EQ(decoded("gold"), "250") << "a reset writes nothing";
}

// Stored boats that cannot be shown (not a boat, a type outside 0-51, a type owned twice) are left out; the
// others stay, and the whole stored value is kept aside. So are league information and a league of the wrong
// shape, which reads as league 0, as a missing one does.
TEST_F(PilotPlayerTest, DamagedBoatsAndLeaguesAreLeftOutAndKeptAside) {
    const auto archived = [](PropertyValue root) { return PropertyValue(rawArchive(root)); };
    struct Case {
        const char* what;
        const char* key;
        PropertyValue stored;
        std::vector<int> boats;
        int league;
    };
    // In the first list 4 is no boat, 60 is outside the type range and the second 6 repeats the
    // first, leaving 6 and 0 in stored order.
    const Case cases[] = {
        {"a list with a number, a foreign boat and a twin",
         "pouetpouet",
         archived(PropertyValue::Array{
             PropertyValue(rawBoat({{"boty", 6}})), 4, PropertyValue(rawBoat({{"boty", 60}})),
             PropertyValue(rawBoat({{"boty", 6}})), PropertyValue(rawBoat({{"boty", 0}}))}),
         {6, 0},
         0},
        {"a boat that is no archive", "pouetpouet", PropertyValue("boats"), {}, 0},
        {"a dictionary of boats",
         "pouetpouet",
         archived(PropertyValue::Dictionary{{"a", PropertyValue(rawBoat({{"boty", 6}}))}}),
         {},
         0},
        {"league information that is a list", "bouettebouette", archived(PropertyValue::Array{1}), {}, -1},
        {"league information of numbers",
         "bouettebouette",
         archived(PropertyValue::Dictionary{{"A", 4}}),
         {},
         -1},
        {"a league that is text", "linguini", PropertyValue("0"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeCopies();
        // Clears all three keys, so damage written for the previous case cannot affect this one.
        for (const char* key : {"pouetpouet", "bouettebouette", "linguini"})
            CloudUserDefaults::removeObjectForKey(key);
        // A league the player holds information for, so that only the damaged value can lose it.
        const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        ASSERT_TRUE(info->initWithRoza(-1, 0));
        CloudUserDefaults::setObject(
            *KeyedArchiver::archive(PropertyValue::Dictionary{{"A", PropertyValue(info.get())}}),
            "bouettebouette");
        CloudUserDefaults::setInteger(0, "linguini");
        // Must come after the valid information and league, because it replaces one of them or
        // adds the boats.
        CloudUserDefaults::setObject(c.stored, c.key);
        const RefPtr<PilotPlayer> player = loaded();
        std::vector<int> types;
        for (const RefPtr<RozaStats>& boat : player->boatsOwnedList())
            types.push_back(boat->rozaInfos().rozaType);
        EXPECT_EQ(types, c.boats);
        // With the information unreadable, the stored league 0 has nothing to stand on and gives
        // -1. A league stored as the text "0" is itself the damaged value and reads as 0.
        EXPECT_EQ(player->currentLeague(), c.league);
        // The cases here are stored either as data or as text, so a value without data has a
        // string to compare with.
        const PropertyValue::Data* data = c.stored.data();
        EXPECT_EQ(onlyCopyOf(CloudUserDefaults::mirroredKey(c.key)),
                  data ? std::string(data->begin(), data->end()) : *c.stored.string());
    }
}

// The stored league is taken only where the player has information: any other number leaves none current.
TEST_F(PilotPlayerTest, AStoredLeagueWithoutInformationIsNotTaken) {
    // No league information is stored in this test, so the numbers are refused for lack of it,
    // including 1 << 40, which does not fit in 32 bits.
    for (std::int64_t league : {std::int64_t(1), std::int64_t(7), std::int64_t(-3), std::int64_t(1) << 40}) {
        SCOPED_TRACE(league);
        CloudUserDefaults::setInteger(league, "linguini");
        EXPECT_EQ(loaded()->currentLeague(), -1);
    }
    // An integer without matching information is not damage, so nothing is set aside.
    EXPECT_TRUE(copies().empty());
}

} // namespace
