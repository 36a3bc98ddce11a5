#include "career/BestTimesDictionary.h"
#include "career/BestStat.h"
#include "career/StoredValue.h"

#include "CareerTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyValue;

// The mode picks which time field of a record a lap goes to: 5 training, 3 and 4 arcade, 2 event.
// Mode 1 has no field.
constexpr int kTraining = 5;
constexpr int kArcade = 4;
constexpr int kEvent = 2;
// The answer of the queries when nothing in scope has a time. A record's own field shows a missing
// time differently: 0 when freshly made, -1 after decoding.
constexpr float kNoTime = BestTimesDictionary::kNoTime;

class BestTimesTest : public SaveDataTest {
protected:
    // The base class goes first because it takes the live-object count; the dictionary is made
    // after that and so has to be gone again by the end.
    void SetUp() override {
        SaveDataTest::SetUp();
        best = RefPtr<BestTimesDictionary>::make();
    }
    // The dictionary is released before the base class compares live objects with its starting
    // count; still held, it and its records would be reported as leaks.
    void TearDown() override {
        best.reset();
        SaveDataTest::TearDown();
    }

    RefPtr<BestTimesDictionary> best;

    // A stand-in record holding exactly the keys, as a damaged or foreign save would.
    static PropertyValue rawStat(PropertyValue::Dictionary keys) {
        return PropertyValue(newAutoreleased<RawRecord<3>>(std::move(keys)));
    }
    // The record read back from an archive whose "dicdic" is the value, with stand-in records; the damage
    // reaches the watches the caller has open.
    static RefPtr<BestTimesDictionary> decoded(const PropertyValue& dic) {
        RawRecord<3>::standIn("BestStat");
        RawRecord<4>::standIn("BestTimesDictionary");
        const auto bytes = KeyedArchiver::archive(
            PropertyValue(newAutoreleased<RawRecord<4>>(PropertyValue::Dictionary{{"dicdic", dic}})));
        registerCareerCoders();
        EXPECT_TRUE(bytes);
        return KeyedUnarchiver::unarchiveObject<BestTimesDictionary>(*bytes);
    }
};

TEST_F(BestTimesTest, ALapIsKeptOnlyWhenFasterInTheFieldOfItsMode) {
    best->addBestTime(kTraining, 1, 0, 6, 41.5f);
    BestStat* stat = best->getBestStat(1, 0, 6);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->bestTimeTraining(), 41.5f);
    // An equal lap and a slower one both leave the stored time alone; only 40.2 against 41.5
    // replaces it.
    best->addBestTime(kTraining, 1, 0, 6, 41.5f);
    EXPECT_EQ(stat->bestTimeTraining(), 41.5f);
    best->addBestTime(kTraining, 1, 0, 6, 45.0f);
    EXPECT_EQ(stat->bestTimeTraining(), 41.5f);
    best->addBestTime(kTraining, 1, 0, 6, 40.2f);
    EXPECT_EQ(stat->bestTimeTraining(), 40.2f);

    // Mode 3 stores 33 and mode 4 then offers 34, which is slower. Had mode 3 not reached the
    // arcade field, 34 would be found there.
    for (int arcade : {3, kArcade})
        best->addBestTime(arcade, 1, 0, 6, 30.0f + float(arcade));
    EXPECT_EQ(stat->bestTimeArcade(), 33.0f);
    EXPECT_EQ(stat->bestTimeTraining(), 40.2f);
    EXPECT_EQ(stat->bestTimeEvent(), 0.0f);
    best->addBestTime(kEvent, 1, 0, 6, 50.0f);
    EXPECT_EQ(stat->bestTimeEvent(), 50.0f);

    // Modes without a field make the record and store nothing.
    best->addBestTime(1, 2, 7, 9, 20.0f);
    // The record exists although no time was stored, and only for the exact class, boat and track:
    // another track or class still answers null.
    BestStat* licence = best->getBestStat(2, 7, 9);
    ASSERT_TRUE(licence);
    EXPECT_EQ(licence->bestTimeTraining() + licence->bestTimeArcade() + licence->bestTimeEvent(), 0.0f);
    EXPECT_EQ(best->getBestStat(2, 7, 8), nullptr);
    EXPECT_EQ(best->getBestStat(4, 7, 9), nullptr);
}

// A lap of no time (0, negative, not a number, endless) would otherwise replace every stored time above it.
TEST_F(BestTimesTest, LapsThatAreNoTimeChangeNothing) {
    best->addBestTime(kTraining, 1, 0, 6, 41.5f);
    for (float lap : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(lap);
        best->addBestTime(kTraining, 1, 0, 6, lap);
        EXPECT_EQ(best->getBestStat(1, 0, 6)->bestTimeTraining(), 41.5f);
        best->addBestTime(kEvent, 2, 6, 3, lap);
        // A refused lap still creates the record for its key, with the time left at 0.
        ASSERT_TRUE(best->getBestStat(2, 6, 3));
        EXPECT_EQ(best->getBestStat(2, 6, 3)->bestTimeEvent(), 0.0f);
    }
    // The record on track 3 holds an event time of 0, which the query must not take for the
    // fastest lap.
    EXPECT_EQ(best->getBestEventTime(3), kNoTime);
}

// On track 6, class 1 has training laps of 45 and 47 and an event lap of 44, so its all-time lap
// is 44. Class 2 has training 43 and arcade 39, yet its all-time lap is 43: arcade laps don't
// count there.
TEST_F(BestTimesTest, QueriesAnswerTheBestTimeInScopeOrNoTime) {
    best->addBestTime(kTraining, 1, 0, 6, 45.0f);
    best->addBestTime(kTraining, 1, 1, 6, 47.0f);
    best->addBestTime(kTraining, 2, 6, 6, 43.0f);
    best->addBestTime(kEvent, 1, 1, 6, 44.0f);
    best->addBestTime(kArcade, 2, 6, 6, 39.0f);
    struct Case {
        const char* what;
        float answer;
        float expected;
    };
    const Case cases[] = {
        {"training, every class", best->getBestTrainingTime(6), 43.0f},
        {"training, class 1", best->getBestTrainingTimeForClass(1, 6), 45.0f},
        {"event, class 1", best->getBestEventTimeForClass(1, 6), 44.0f},
        {"event, class 2", best->getBestEventTimeForClass(2, 6), kNoTime},
        {"event, a track never raced", best->getBestEventTime(7), kNoTime},
        {"arcade, every class", best->getBestArcadeTime(6), 39.0f},
        {"arcade, class 1", best->getBestArcadeTimeForClass(1, 6), kNoTime},
        {"all-time lap, class 1", best->bestLapAllTimeFor(1, 6), 44.0f},
        {"all-time lap, class 2", best->bestLapAllTimeFor(2, 6), 43.0f},
        {"all-time lap, a class without times", best->bestLapAllTimeFor(4, 6), kNoTime},
        {"all-time lap, a track never raced", best->bestLapAllTimeFor(1, 0), kNoTime},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
}

TEST_F(BestTimesTest, TotalsSumEveryRecordOrTheBoatOnTracksFourToFifteen) {
    // The values sit on both sides of the range's ends: 4, 9 and 15 count towards the boat's
    // total, while 0, 3, 16 and 24 don't.
    for (int track : {0, 3, 4, 9, 15, 16, 24}) {
        best->addBestTime(kTraining, 1, 0, track, 50.0f);
        // The lap added just before creates the record; the setters then change the stored record
        // itself, which the totals read later.
        BestStat* stat = best->getBestStat(1, 0, track);
        stat->setNbRace(1);
        stat->setNbVictory(track);
        stat->setKill(2);
        stat->setTimePlayed(10.0f);
    }
    // A second boat on a counted track, whose 100 races must stay out of the first boat's total
    // but enter the total of all boats.
    best->addBestTime(kTraining, 1, 1, 9, 50.0f);
    best->getBestStat(1, 1, 9)->setNbRace(100);

    const BestStat* boat = best->getBestStatForAllTrack(1, 0);
    EXPECT_EQ(boat->nbRace(), 3);
    EXPECT_EQ(boat->nbVictory(), 4 + 9 + 15);
    EXPECT_EQ(boat->kill(), 6);
    EXPECT_EQ(boat->timePlayed(), 30.0f);
    // Totals add up counts and played time but carry no best time, since a lap time has no meaning
    // summed over tracks.
    EXPECT_EQ(boat->bestTimeTraining(), 0.0f);
    // A boat without records gets an empty total, not null.
    EXPECT_EQ(best->getBestStatForAllTrack(8, 0)->nbRace(), 0);

    const BestStat* all = best->getBestStatAllBoats();
    // Seven records of one race plus the other boat's 100 make 107, with no limit on tracks. Kills
    // are 7 × 2 = 14, as the other boat has none.
    EXPECT_EQ(all->nbRace(), 107);
    EXPECT_EQ(all->kill(), 14);
    EXPECT_EQ(all->bestTimeTraining(), 0.0f);

    // Counts stop at the top of their range.
    best->getBestStat(1, 1, 9)->setNbRace(std::numeric_limits<std::int32_t>::max());
    // The other seven races come on top of the maximum, so a plain 32-bit sum would overflow; the
    // total stays at the maximum instead.
    EXPECT_EQ(best->getBestStatAllBoats()->nbRace(), std::numeric_limits<std::int32_t>::max());

    best->reset();
    EXPECT_EQ(best->getBestStat(1, 0, 4), nullptr);
    EXPECT_EQ(best->getBestStatAllBoats()->nbRace(), 0);
}

TEST_F(BestTimesTest, TheTrainingOrEventTimeIsTheLowerOfThoseAboveZero) {
    struct Case {
        float training, event, expected;
    };
    // Both 0 and -1 mean no time, so -1 never wins as the lower value: {-1, 42} gives 42, and two
    // missing times give 0.
    const Case cases[] = {{50, -1, 50}, {-1, -1, 0}, {-1, 42, 42}, {50, 42, 42}, {40, 42, 40}, {0, 0, 0}};
    for (const Case& c : cases) {
        const RefPtr<BestStat> stat = RefPtr<BestStat>::make();
        stat->setBestTimeTraining(c.training);
        stat->setBestTimeEvent(c.event);
        EXPECT_EQ(stat->bestTimeTrainingOrEvent(), c.expected) << c.training << " " << c.event;
    }
}

TEST_F(BestTimesTest, ARecordComesBackFromItsArchiveWithNoTimeBelowZero) {
    best->addBestTime(kTraining, 1, 0, 6, 41.5f);
    best->addBestTime(kEvent, 8, 41, 12, 33.25f);
    BestStat* stat = best->getBestStat(1, 0, 6);
    stat->setNbRace(7);
    stat->setNbPodium(5);
    stat->setNbVictory(3);
    stat->setTimePlayed(321.5f);
    stat->setKill(11);
    stat->setCrash(2);
    const auto bytes = KeyedArchiver::archive(PropertyValue(best.get()));
    ASSERT_TRUE(bytes);
    const RefPtr<BestTimesDictionary> back = KeyedUnarchiver::unarchiveObject<BestTimesDictionary>(*bytes);
    ASSERT_TRUE(back);
    const BestStat* again = back->getBestStat(1, 0, 6);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bestTimeTraining(), 41.5f);
    // The arcade and event fields were never set and read 0 before archiving; decoding turns such
    // a time into -1.
    EXPECT_EQ(again->bestTimeArcade(), -1.0f);
    EXPECT_EQ(again->bestTimeEvent(), -1.0f);
    EXPECT_EQ(again->nbRace(), 7);
    EXPECT_EQ(again->nbPodium(), 5);
    EXPECT_EQ(again->nbVictory(), 3);
    EXPECT_EQ(again->timePlayed(), 321.5f);
    EXPECT_EQ(again->kill(), 11);
    EXPECT_EQ(again->crash(), 2);
    EXPECT_EQ(back->getBestEventTime(12), 33.25f);
    // The record on track 12 has only an event lap, so its decoded training time of -1 must not be
    // answered as a best time.
    EXPECT_EQ(back->getBestTrainingTime(12), kNoTime);
}

// Fields of the wrong kind or not finite read as no time (-1) or 0, and the loader learns of the damage.
TEST_F(BestTimesTest, UnreadableFieldsReadAsNoTimeOrZeroAndAreReported) {
    struct Case {
        const char* what;
        PropertyValue::Dictionary keys;
        float arcade;
        float played;
        std::int32_t races;
        bool damaged;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A stored 0 or a missing key is normal and not reported. Text is not converted even when it
    // looks numeric, 1e300 is finite as a double but too large for a float, and 2^33 doesn't fit a
    // 32-bit count. Integers are accepted as times, but fractions are not accepted as counts.
    const Case cases[] = {
        {"a stored 0", {{"bt4arc", 0.0}, {"ra4tr", 4}}, -1, 0, 4, false},
        {"missing keys", {}, -1, 0, 0, false},
        {"text", {{"bt4arc", "12.5"}, {"ra4tr", "4"}, {"tim4tr", "9"}}, -1, 0, 0, true},
        {"not finite", {{"bt4arc", std::nan("")}, {"tim4tr", inf}}, -1, 0, 0, true},
        {"beyond a float", {{"bt4arc", 1e300}}, -1, 0, 0, true},
        {"a count beyond 32 bits", {{"ra4tr", std::int64_t(1) << 33}}, -1, 0, 0, true},
        {"a count with a fraction", {{"ra4tr", 2.5}}, -1, 0, 0, true},
        {"a time as an integer", {{"bt4arc", 30}, {"tim4tr", 12}}, 30, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own watch before decoding, so damage found in one row isn't counted
        // in the next.
        StoredValue::Watch watch;
        // The nesting runs track, class, boat, so t4, c1, b0 is the record that getBestStat(1, 0,
        // 4) finds.
        const RefPtr<BestTimesDictionary> back = decoded(PropertyValue::Dictionary{
            {"t4", PropertyValue::Dictionary{{"c1", PropertyValue::Dictionary{{"b0", rawStat(c.keys)}}}}}});
        ASSERT_TRUE(back);
        const BestStat* stat = back->getBestStat(1, 0, 4);
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->bestTimeArcade(), c.arcade);
        EXPECT_EQ(stat->timePlayed(), c.played);
        EXPECT_EQ(stat->nbRace(), c.races);
        EXPECT_EQ(watch.damaged(), c.damaged);
    }
}

// Only the three levels of the record's shape are read; the rest is left out and reported.
TEST_F(BestTimesTest, OnlyTheThreeLevelsOfTheRecordAreRead) {
    const PropertyValue good = rawStat({{"bt4tr", 40.0f}});
    // Under "t4" this gives a valid class level, but the boat level then holds another "c1"
    // instead of "b0". The good record lies about 150 levels further down and must not be found.
    PropertyValue deep = PropertyValue::Dictionary{{"b0", good}};
    for (int i = 0; i < 150; ++i)
        deep = PropertyValue::Dictionary{{"c1", deep}};
    struct Case {
        const char* what;
        PropertyValue dic;
        float training;
        bool damaged;
    };
    // Every rejected row except the empty list contains usable-looking data in the wrong place or
    // form, such as "t04" for track 4, so a lenient reader would answer 40.
    const Case cases[] = {
        {"the shape",
         PropertyValue::Dictionary{
             {"t4", PropertyValue::Dictionary{{"c1", PropertyValue::Dictionary{{"b0", good}}}}}},
         40, false},
        {"not a dictionary", PropertyValue::Array{good}, kNoTime, true},
        {"a track that is a list", PropertyValue::Dictionary{{"t4", PropertyValue::Array{}}}, kNoTime, true},
        {"keys of another form",
         PropertyValue::Dictionary{
             {"t04", PropertyValue::Dictionary{{"c1", PropertyValue::Dictionary{{"b0", good}}}}},
             {"t4", PropertyValue::Dictionary{{"x1", PropertyValue::Dictionary{{"b0", good}}}}}},
         kNoTime, true},
        {"a leaf that is a number",
         PropertyValue::Dictionary{
             {"t4", PropertyValue::Dictionary{{"c1", PropertyValue::Dictionary{{"b0", 40.0}}}}}},
         kNoTime, true},
        {"levels nested far too deep", PropertyValue::Dictionary{{"t4", deep}}, kNoTime, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredValue::Watch watch;
        const RefPtr<BestTimesDictionary> back = decoded(c.dic);
        // Damage costs the entries, not the object: a dictionary comes back even when nothing in
        // it was readable.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getBestTrainingTime(4), c.training);
        EXPECT_EQ(watch.damaged(), c.damaged);
        (void)back->getBestStatAllBoats();
    }
}

TEST_F(BestTimesTest, AHugeRecordReadsWhole) {
    // 25 tracks × 4 classes × 52 boats make 5200 records. Each lap is 30 plus the boat number, so
    // boat 0 holds the track's best of 30 and boat 51 has 81, which shows that the last record
    // written survived too.
    for (int track = 0; track < 25; ++track)
        for (int rozaClass : {1, 2, 4, 8})
            for (int boat = 0; boat < 52; ++boat)
                best->addBestTime(kTraining, rozaClass, boat, track, 30.0f + float(boat));
    const auto bytes = KeyedArchiver::archive(PropertyValue(best.get()));
    ASSERT_TRUE(bytes);
    const RefPtr<BestTimesDictionary> back = KeyedUnarchiver::unarchiveObject<BestTimesDictionary>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getBestTrainingTime(24), 30.0f);
    EXPECT_EQ(back->getBestStat(8, 51, 24)->bestTimeTraining(), 81.0f);
}

} // namespace
