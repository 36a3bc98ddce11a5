/*
 * Covers the pilots a player races against and the data hung on them: names and fixed rows looked
 * up by pilot id, leagues that hold pilots and admit boat classes, and per-league information that
 * records the chosen boat for each class. A league can be made current on a pilot only after its
 * information has been added. The archive tests rely on the boat choices living under a defaults
 * key of the current profile rather than inside the archived bytes, so the profile selected and
 * the order of archiving decide what is read back.
 */
#include "career/Pilot.h"
#include "career/League.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"

#include "CareerTestSupport.h"

#include <set>
#include <sstream>

namespace {

using platform::Defaults;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyValue;

using PilotTest = SaveDataTest;

// Initialization is expected to succeed for ids outside the table as well, which the row test
// relies on for 85 and -1.
RefPtr<PilotNpc> npc(int id) {
    const RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
    EXPECT_TRUE(pilot->initWithPilotID(id));
    return pilot;
}

TEST_F(PilotTest, EightyTwoNamesOfTheirShapeWithThreeStrongPilotsComingBack) {
    std::set<std::string> distinct;
    // Ids 0 to 84 give 85 names, and three of them repeat an earlier one: 85 - 3 = 82 distinct.
    for (int id = 0; id < Pilot::kPilotCount; ++id) {
        const std::string name = Pilot::getNameForPilotID(id);
        SCOPED_TRACE(name);
        distinct.insert(name);
        EXPECT_GE(name.size(), 6u);
        EXPECT_LE(name.size(), 18u);
        // Stream extraction splits at white space, so this counts words however they are spaced.
        std::istringstream words(name);
        int count = 0;
        for (std::string word; words >> word;)
            ++count;
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 3);
    }
    EXPECT_EQ(distinct.size(), 82u);
    // The same name does not mean the same strength: the row test shows small boosts for id 12 and
    // boosts of 35 to 50 for id 69.
    EXPECT_EQ(Pilot::getNameForPilotID(69), Pilot::getNameForPilotID(12));
    EXPECT_EQ(Pilot::getNameForPilotID(72), Pilot::getNameForPilotID(30));
    EXPECT_EQ(Pilot::getNameForPilotID(75), Pilot::getNameForPilotID(54));
    for (int id : {-1, 85, 1000})
        EXPECT_EQ(Pilot::getNameForPilotID(id), "Wrong number") << id;
}

TEST_F(PilotTest, ComputerDrivenPilotsTakeTheirRowAndOutsideIdsTheLast) {
    struct Case {
        int id;
        vlColor3B color;
        int mistake;
        RozaAttributes boost;
        float gunDamage;
        int primaryGun;
        int rozaType;
    };
    // Ids 84, 85 and -1 expect identical values because 84 is the last row and ids outside the
    // table fall back to it.
    const Case cases[] = {
        {0, {150, 150, 0}, 100, {1, 1, 1, 1, 1}, -8, -1, 0},
        {12, {255, 255, 255}, 50, {5, 1, 1, 8, 1}, 0, 0, 47},
        {69, {250, 250, 250}, 30, {40, 35, 50, 50, 40}, 0, -1, 47},
        {83, {250, 100, 140}, 25, {8, 15, 7, 5, 0}, 0, -1, 41},
        {84, {255, 255, 255}, 60, {1, 1, 1, 1, 1}, 0, -1, 3},
        {85, {255, 255, 255}, 60, {1, 1, 1, 1, 1}, 0, -1, 3},
        {-1, {255, 255, 255}, 60, {1, 1, 1, 1, 1}, 0, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const RefPtr<PilotNpc> pilot = npc(c.id);
        // Only the row falls back: the pilot keeps the id it was given, so 85 still answers 85 and
        // is named "Wrong number".
        EXPECT_EQ(pilot->getPilotID(), c.id);
        EXPECT_EQ(pilot->name(), Pilot::getNameForPilotID(c.id));
        EXPECT_EQ(pilot->rozaColor(), c.color);
        EXPECT_EQ(pilot->getMistakeProbability(), c.mistake);
        EXPECT_EQ(pilot->rozaAttributesBoost(), c.boost);
        EXPECT_EQ(pilot->gunAttributesBoost(), (GunAttributes{c.gunDamage, 0, 0, 0}));
        EXPECT_EQ(pilot->primaryGunType(), c.primaryGun);
        EXPECT_EQ(pilot->secondaryGunType(), -1);
        EXPECT_EQ(pilot->activeSystemType(), 0);
        EXPECT_EQ(pilot->currentRozaType(), c.rozaType);
        // League 0 is current and has its information straight after initialization, unlike a
        // plain pilot, which starts at -1.
        EXPECT_EQ(pilot->currentLeague(), 0);
        ASSERT_TRUE(pilot->getCurrentLeagueInfo());
        // The boat is filed under class key "0" whatever its type, and that is the single entry.
        EXPECT_EQ(pilot->getCurrentLeagueInfo()->currentRozaDic(),
                  (PilotLeagueInfo::RozaDictionary{{"0", c.rozaType}}));
    }
    const RefPtr<PilotNpc> pilot = npc(5);
    // Computer-driven pilots may switch to a boat without having been given it first.
    EXPECT_TRUE(pilot->setCurrentRoza(30));
    EXPECT_EQ(pilot->currentRozaType(), 30);
}

TEST_F(PilotTest, LeaguesAdmitTheirClassesAndAnswerNoneOutsideTheirList) {
    EXPECT_EQ(League::keyForCategory(0), "A");
    EXPECT_EQ(League::keyForCategory(1), "B");
    EXPECT_EQ(League::keyForCategory(2), "");
    EXPECT_EQ(League::nameForCategory(0), "League A");
    EXPECT_EQ(League::nameForCategory(1), "League B");
    EXPECT_EQ(League::nameForCategory(-1), "");

    const RefPtr<League> every = RefPtr<League>::make();
    // The second argument is a set of class bits: 15 is 1 + 2 + 4 + 8 and admits class 8, while 3
    // is 1 + 2 and does not. Class 0 shares no bit with any set, so it is refused.
    ASSERT_TRUE(every->initWithCategory(0, 15));
    EXPECT_EQ(every->name(), "League A");
    const RefPtr<League> small = RefPtr<League>::make();
    ASSERT_TRUE(small->initWithCategory(1, 3));
    EXPECT_TRUE(every->isAdmissible(8));
    EXPECT_FALSE(small->isAdmissible(8));
    EXPECT_TRUE(small->isAdmissible(2));
    EXPECT_FALSE(small->isAdmissible(0));

    // Two pilots share id 7 on purpose: both stay in the list, and a search by id returns the one
    // added first.
    const RefPtr<PilotNpc> first = npc(7), twin = npc(7), other = npc(9);
    for (Pilot* pilot : {first.get(), twin.get(), other.get()})
        every->addPilot(pilot);
    EXPECT_EQ(every->getPilotWithID(7), first.get());
    EXPECT_EQ(every->getPilotWithID(8), nullptr);
    // Index 2 is the last of three entries, which also shows that the twin was not dropped; -1 and
    // 3 give null.
    EXPECT_EQ(every->pilotAt(2), other.get());
    EXPECT_EQ(every->pilotAt(-1), nullptr);
    EXPECT_EQ(every->pilotAt(3), nullptr);
}

TEST_F(PilotTest, ALeagueBecomesCurrentOnlyWithItsInformation) {
    const RefPtr<Pilot> pilot = RefPtr<Pilot>::make();
    ASSERT_TRUE(pilot->initWithName("Ann"));
    EXPECT_EQ(pilot->currentLeague(), -1);
    EXPECT_EQ(pilot->getCurrentLeagueInfo(), nullptr);
    const RefPtr<PilotLeagueInfo> first = RefPtr<PilotLeagueInfo>::make(),
                                  second = RefPtr<PilotLeagueInfo>::make();
    ASSERT_TRUE(first->initWithRoza(4, 1));
    ASSERT_TRUE(second->initWithRoza(6, 2));
    pilot->addLeagueInfo(first.get(), 0);
    // League 1 has no information, so the request is ignored. The result also shows that adding
    // information for league 0 did not make it current.
    pilot->setCurrentLeague(1);
    EXPECT_EQ(pilot->currentLeague(), -1);
    pilot->setCurrentLeague(0);
    // A refused league leaves the current one in place instead of resetting it to -1.
    pilot->setCurrentLeague(1);
    EXPECT_EQ(pilot->currentLeague(), 0);
    // Adding information for a league that already has some replaces it, and the current league
    // shows the new object at once.
    pilot->addLeagueInfo(second.get(), 0);
    EXPECT_EQ(pilot->getCurrentLeagueInfo(), second.get());
    EXPECT_EQ(pilot->getLeagueInfo(1), nullptr);
    // A class key without an entry reads boat 0.
    EXPECT_EQ(second->currentRozaType(2), 6);
    EXPECT_EQ(second->currentRozaType(1), 0);
    // The plain getter cannot tell a missing entry from a recorded boat 0; the stored variant
    // answers with no value instead.
    EXPECT_EQ(second->storedRozaType(1), std::nullopt);
}

// Every information of a profile shares the plain per-profile key "rozaDic": the last one archived wins,
// and it never enters the mirrored keys.
TEST_F(PilotTest, ArchivingInformationWritesTheSharedPlainKeyLastOneWinning) {
    GlobalSettings::sharedInstance()->setCurrentProfile(2);
    const RefPtr<PilotLeagueInfo> first = RefPtr<PilotLeagueInfo>::make(),
                                  second = RefPtr<PilotLeagueInfo>::make();
    ASSERT_TRUE(first->initWithRoza(4, 1));
    ASSERT_TRUE(second->initWithRoza(9, 2));
    // The order matters: archiving the first writes {"1": 4}, then archiving the second replaces
    // it with {"2": 9}.
    const auto a = KeyedArchiver::archive(PropertyValue(first.get()));
    const auto b = KeyedArchiver::archive(PropertyValue(second.get()));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(Defaults::standard().contains("?33!rozaDic"));
    EXPECT_FALSE(Defaults::standard().contains("?33!iCloudrozaDic"));
    // Both archives give {"2": 9}, even the one made from boat 4: the dictionary is read from the
    // shared key while unarchiving, not from the bytes.
    for (const auto* bytes : {&*a, &*b}) {
        const RefPtr<PilotLeagueInfo> back = KeyedUnarchiver::unarchiveObject<PilotLeagueInfo>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentRozaDic(), (PilotLeagueInfo::RozaDictionary{{"2", 9}}));
    }
    // Another profile's information reads its own key.
    GlobalSettings::sharedInstance()->setCurrentProfile(1);
    // The same bytes now give an empty dictionary, as nothing was archived under this profile. A
    // missing key is not damage, so no copy is made.
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject<PilotLeagueInfo>(*a)->currentRozaDic().empty());
    EXPECT_TRUE(copies().empty());
}

// A stored "rozaDic" that is no dictionary of numbers reads as far as it can, and the stored bytes are kept
// beside the defaults file before anything saves over them.
TEST_F(PilotTest, UnreadableBoatChoicesAreKeptAsideAndReadAsFarAsTheyCan) {
    const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
    ASSERT_TRUE(info->initWithRoza(1, 1));
    // Made once before the loop, because archiving writes the "11rozaDic" key itself and would
    // otherwise overwrite the damaged value of a case.
    const auto archivedInfo = KeyedArchiver::archive(PropertyValue(info.get()));
    ASSERT_TRUE(archivedInfo);
    const auto archiveOf = [](PropertyValue root) { return PropertyValue(*KeyedArchiver::archive(root)); };
    struct Case {
        const char* what;
        PropertyValue stored;
        PilotLeagueInfo::RozaDictionary expected;
    };
    // Entries are judged one by one, so a bad one does not cost its neighbours: "one" is dropped
    // and {"2", 7} stays. The number 30.0 is taken as boat 30 but the text "4" is not. 1 << 40 is
    // dropped rather than cut to 32 bits, which would leave 0, a real boat.
    const Case cases[] = {
        {"text", PropertyValue("1:4"), {}},
        {"data that is no archive", PropertyValue(PropertyValue::Data{1, 2, 3}), {}},
        {"an archived list", archiveOf(PropertyValue::Array{4, 5}), {}},
        {"a class key that is no number",
         archiveOf(PropertyValue::Dictionary{{"one", 4}, {"2", 7}}),
         {{"2", 7}}},
        {"a boat that is text", archiveOf(PropertyValue::Dictionary{{"1", "4"}, {"4", 30.0}}), {{"4", 30}}},
        {"a boat beyond 32 bits", archiveOf(PropertyValue::Dictionary{{"1", std::int64_t(1) << 40}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeCopies();
        Defaults::standard().set("11rozaDic", c.stored);
        // Unarchiving is the step that reads the key, so the damage is met, and the copy made,
        // here.
        const RefPtr<PilotLeagueInfo> back = KeyedUnarchiver::unarchiveObject<PilotLeagueInfo>(*archivedInfo);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentRozaDic(), c.expected);
        // As the cases hold either data or text, a value without data is compared through its
        // string.
        const PropertyValue::Data* data = c.stored.data();
        EXPECT_EQ(onlyCopyOf("11rozaDic"),
                  data ? std::string(data->begin(), data->end()) : *c.stored.string());
        // Reading damaged data never changes it.
        EXPECT_EQ(Defaults::standard().object("11rozaDic"), c.stored);
    }
}

} // namespace
