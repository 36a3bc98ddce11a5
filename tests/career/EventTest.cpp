/*
 * Checks single events and the bundles that hold them: places, trophies, times, locks, the
 * built-in event table, and how progress is stored and read back. Events save into the manager's
 * event-info dictionary, which is archived under one defaults key and read when a manager is
 * built. Tests of loading therefore write the defaults first and call reloaded() afterwards. Event
 * and bundle pointers belong to the manager that made them, so they have to be looked up again
 * after each reload.
 */
#include "career/Event.h"
#include "career/CloudUserDefaults.h"
#include "career/EventBundle.h"
#include "career/GameSettings.h"
#include "career/League.h"
#include "career/LicenseBundle.h"
#include "career/Pilot.h"
#include "career/StoredValue.h"

#include "CareerTestSupport.h"

#include <limits>

namespace {

using platform::KeyedArchiver;
using platform::PropertyValue;

class EventTest : public CareerDataTest {
protected:
    static EventBundle* bundle(int category) {
        return GlobalDataManager::sharedInstance()->getEventForCategory(category);
    }
    // Searches the four bundles for the id and gives null when none holds it. The callers use the
    // result unchecked, so they must pass ids from 1 to 99.
    static Event* event(int id) {
        for (int category = 0; category < 4; ++category)
            for (const RefPtr<Event>& held : bundle(category)->events())
                if (held->eventId() == id)
                    return held.get();
        return nullptr;
    }
    // Stores the event-info dictionary as the save points do.
    static void storeInfos(const PropertyValue::Dictionary& infos) {
        // This changes only the stored value. A manager already loaded does not see it until
        // reloaded() builds a new one.
        CloudUserDefaults::setObject(KeyedArchiver::archive(PropertyValue(infos)).value(), "newyearseve");
    }
};

TEST_F(EventTest, PlacesEarnTrophiesAndOnlyABetterPlaceIsKept) {
    Event* first = event(2);
    // Trophies count upwards while places count downwards: first place is 3, second 2, third 1,
    // and anything else 0.
    const std::pair<int, int> trophies[] = {{-1, 0}, {0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 0}, {12, 0}};
    for (const auto& [place, trophy] : trophies)
        EXPECT_EQ(first->getTrophyForPos(place), trophy) << place;

    EXPECT_EQ(first->posBest(), -1);
    EXPECT_EQ(first->getTrophy(), 0);
    first->setBestPos(0);
    first->setBestPos(-3);
    EXPECT_EQ(first->posBest(), -1) << "no finish";
    // The stored -1 means no result and is not compared as a place, otherwise 4 could not replace
    // it.
    first->setBestPos(4);
    EXPECT_EQ(first->posBest(), 4);
    EXPECT_EQ(first->getTrophy(), 0);
    // Second place beats the fourth held so far; the third place that follows is worse and is
    // dropped.
    first->setBestPos(2);
    first->setBestPos(3);
    EXPECT_EQ(first->posBest(), 2);
    EXPECT_EQ(first->getTrophyImage(), "large_silver_trophy.png");

    // Zero stands for no time, so neither it nor infinity may become the best. After that only a
    // lower time replaces the one held, so 90 does not displace 80.5.
    first->setBestTime(0);
    first->setBestTime(std::numeric_limits<float>::infinity());
    EXPECT_EQ(first->bestTime(), 0);
    first->setBestTime(80.5f);
    first->setBestTime(90);
    EXPECT_EQ(first->bestTime(), 80.5f);
    first->save();
    // This is a reference to the live dictionary, which is why the later save of event 3 shows up
    // in it as well.
    const PropertyValue::Dictionary& infos = GlobalDataManager::sharedInstance()->eventInfoDic();
    EXPECT_EQ(infos.at("6gtre25gw"), PropertyValue(2.0f));
    EXPECT_EQ(infos.at("6hhtre24gw"), PropertyValue(true));
    EXPECT_EQ(infos.at("6hhlre24gw"), PropertyValue(80.5f));
    event(3)->save();
    EXPECT_EQ(infos.at("6gtre35gw"), PropertyValue(-1.0f)) << "no result is stored as -1";
}

// An event is raced with guns unless it is a ceasefire, and its race settings carry that rule with its laps,
// opponents and track.
TEST_F(EventTest, RaceSettingsTakeTheEventsGunRule) {
    int ceasefires = 0;
    for (int category = 0; category < 4; ++category)
        for (const RefPtr<Event>& held : bundle(category)->events()) {
            const GameSettings settings = GameSettings::settingsForEvent(held.get(), nullptr, "tune");
            const bool ceasefire = held->eventType() == Event::kCeasefireType;
            ceasefires += ceasefire ? 1 : 0;
            EXPECT_EQ(settings.areGunsEnabled, !ceasefire) << held->eventId();
            EXPECT_EQ(settings.gamemode, GameSettings::kCareerEvent);
            EXPECT_EQ(settings.nbLap, held->lapNumber());
            EXPECT_EQ(settings.nbOpponent, held->opponentNumber());
            EXPECT_EQ(settings.trackName, held->trackName());
            // The settings refer to the very same event object, not to a copy.
            EXPECT_EQ(settings.event.get(), held.get());
            EXPECT_EQ(settings.music, "tune");
        }
    // Makes sure the loop met at least one ceasefire, as the gun check would otherwise have tested
    // one side only.
    EXPECT_GT(ceasefires, 0);
    EXPECT_FALSE(event(1)->areGunsEnabled()) << "the career's first event is a ceasefire";
}

TEST_F(EventTest, FourBundlesHoldTheNinetyNineEvents) {
    // The ids run on from bundle to bundle: 1 to 9, 10 to 29, 30 to 59 and 60 to 99. Only the
    // first bundle starts open.
    const struct {
        int category;
        int first;
        std::size_t size;
        const char* card;
        int prize;
        bool locked;
    } cases[] = {{0, 1, 9, "large_C_card.png", 800, false},
                 {1, 10, 20, "large_B_card.png", 1200, true},
                 {2, 30, 30, "large_A_card.png", 1750, true},
                 {3, 60, 40, "large_S_card.png", 2500, true}};
    const League* league = GlobalDataManager::sharedInstance()->getLeague(0);
    for (const auto& c : cases) {
        EventBundle* events = bundle(c.category);
        // An assertion that stops the test, because the loop below indexes the events up to this
        // size.
        ASSERT_EQ(events->events().size(), c.size);
        EXPECT_EQ(events->cardImage(), c.card);
        EXPECT_EQ(events->goldPrize(), c.prize);
        EXPECT_EQ(events->isLocked(), c.locked);
        EXPECT_EQ(events->licenseCategory(), c.category);
        for (std::size_t i = 0; i < c.size; ++i) {
            const Event* held = events->events()[i].get();
            EXPECT_EQ(held->eventId(), c.first + int(i));
            // Names restart in each bundle, so event 10 is called "Event 1" just like event 1.
            EXPECT_EQ(held->name(), "Event " + std::to_string(i + 1));
            EXPECT_EQ(held->eventBundle(), events);
            EXPECT_EQ(held->isLocked(), i != 0) << "only the first event starts open";
            EXPECT_GE(held->trackName(), 0);
            EXPECT_LE(held->trackName(), 24);
            EXPECT_GE(held->eventType(), 0);
            EXPECT_LE(held->eventType(), 7);
            EXPECT_TRUE(held->typeName().empty());
            EXPECT_FALSE(held->description().empty());
            // Every listed opponent is a pilot of league 0.
            EXPECT_EQ(held->opponentNumber(), int(held->getPilotsArray().size()));
            EXPECT_GE(held->opponentNumber(), 3);
            // The comparison is by pointer: an event shares its pilots with the league and does
            // not hold copies.
            for (const RefPtr<Pilot>& pilot : held->getPilotsArray())
                EXPECT_EQ(league->getPilotWithID(pilot->getPilotID()), pilot.get());
        }
    }
    std::vector<int> opponents;
    for (const RefPtr<Pilot>& pilot : event(7)->getPilotsArray())
        opponents.push_back(pilot->getPilotID());
    EXPECT_EQ(opponents, (std::vector<int>{2, 3, 4, 7, 9, 11, 12}));
    EXPECT_EQ(event(99)->prizeForGold(), 1100);
    EXPECT_EQ(event(99)->opponentNumber(), 12);
    EXPECT_EQ(event(15)->lapNumber(), 8);
    EXPECT_EQ(event(7)->description(), "Finish in the top 3 to unlock\nthe next license!");

    EXPECT_EQ(bundle(4), nullptr);
    // A bundle for an unknown category still initialises, but stays empty. With no event to hold
    // it back it counts as completed, and its trophy rises from none straight to 3.
    const RefPtr<EventBundle> outside = RefPtr<EventBundle>::make();
    ASSERT_TRUE(outside->initDefaultForCategory(-1));
    EXPECT_TRUE(outside->events().empty());
    EXPECT_EQ(outside->cardImage(), "");
    EXPECT_EQ(outside->goldPrize(), 0);
    EXPECT_TRUE(outside->isCompleted());
    EXPECT_EQ(outside->updateTrophy(), 3);

    EventBundle* first = bundle(0);
    EXPECT_EQ(first->getBeforeEventFrom(first->events().front().get()), nullptr);
    EXPECT_EQ(first->getNextEventFrom(first->events().back().get()), nullptr);
    EXPECT_EQ(first->getBeforeEventFrom(first->events()[1].get()), first->events()[0].get());
}

TEST_F(EventTest, EventZeroAndIdsOutsideTheTable) {
    // Event 0 is in none of the four bundles, so it is built by hand. It has no owning bundle, and
    // therefore no licence category to open even for a win.
    const RefPtr<Event> zero = RefPtr<Event>::make();
    ASSERT_TRUE(zero->initWithName(0));
    EXPECT_EQ(zero->eventType(), -1);
    EXPECT_EQ(zero->lapNumber(), 2);
    EXPECT_EQ(zero->prizeForGold(), 50);
    EXPECT_EQ(zero->trackName(), 24);
    // The opponent count is 5 although no pilots are listed, so here it does not come from the
    // list. Adding a valid pilot below raises it to 6.
    EXPECT_EQ(zero->opponentNumber(), 5);
    EXPECT_TRUE(zero->getPilotsArray().empty());
    EXPECT_FALSE(zero->isLocked());
    EXPECT_EQ(zero->name(), "Event 1");
    EXPECT_EQ(zero->description(), "A reunion race among friends!");
    EXPECT_EQ(zero->eventBundle(), nullptr);
    EXPECT_FALSE(zero->checkToUnlockLicenseBundle(1));

    // 100 is one past the last event, and the other two ids lie far past the end and below the
    // start. Initialising succeeds for each of them but leaves an empty, locked event.
    for (int id : {100, -1, 1 << 30}) {
        const RefPtr<Event> outside = RefPtr<Event>::make();
        ASSERT_TRUE(outside->initWithName(id));
        EXPECT_TRUE(outside->name().empty());
        EXPECT_EQ(outside->lapNumber(), 0);
        EXPECT_EQ(outside->prizeForGold(), 0);
        EXPECT_EQ(outside->opponentNumber(), 0);
        EXPECT_TRUE(outside->isLocked());
    }

    // A pilot that league 0 does not hold is skipped.
    zero->addPilotWithID(85);
    zero->addPilotWithID(-1);
    EXPECT_EQ(zero->opponentNumber(), 5);
    zero->addPilotWithID(84);
    EXPECT_EQ(zero->opponentNumber(), 6);
}

// What the event-info dictionary holds is read back; entries that are no finite numbers in range read as
// missing, and the stored archive is kept aside before anything can save over it.
TEST_F(EventTest, StoredProgressLoadsAndDamagedEntriesReadAsMissing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        PropertyValue position;
        PropertyValue locked;
        PropertyValue time;
        int posBest;
        bool isLocked;
        float bestTime;
    } cases[] = {
        {"second", 2.0f, false, 71.5f, 2, false, 71.5f},
        {"none", 0.0f, nullptr, nullptr, -1, true, 0},
        {"none stored", -1.0f, true, 12.0f, -1, true, 12},
        {"truncated", 3.9f, nullptr, nullptr, 3, true, 0},
        {"not a number", nan, false, nan, -1, false, 0},
        {"huge", 1e300, PropertyValue::Data{1}, 3.0f, -1, true, 0},
        {"of another kind", "1", PropertyValue::Array{}, 5.0f, -1, true, 0},
    };
    PropertyValue::Dictionary infos;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The seven cases become events 2 to 8, all in the first bundle. Event 1 is passed over
        // because it starts open, which would hide whether a missing lock entry reads as locked.
        const int id = 2 + int(i);
        for (const auto& [key, value] : {std::pair{Event::bestPosKey(id), cases[i].position},
                                         std::pair{Event::lockKey(id), cases[i].locked},
                                         std::pair{Event::bestTimeKey(id), cases[i].time}})
            if (!value.isNull())
                infos[key] = value;
    }
    infos["other"] = "kept";
    storeInfos(infos);
    // Fetched before the reload, so the copy kept aside can be compared with exactly what was
    // stored.
    const PropertyValue stored = CloudUserDefaults::objectForKey("newyearseve");
    GlobalDataManager* manager = reloaded();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Event* held = event(2 + int(i));
        // A stored 0 reads as no result, and 3.9 is truncated to 3, not rounded to 4.
        EXPECT_EQ(held->posBest(), cases[i].posBest) << cases[i].what;
        EXPECT_EQ(held->isLocked(), cases[i].isLocked) << cases[i].what;
        // The last two cases hold a readable time yet expect 0: where place and lock are both
        // unreadable, the time is not taken over. Its entry still stays in the dictionary, as the
        // check for event 8 shows.
        EXPECT_EQ(held->bestTime(), cases[i].bestTime) << cases[i].what;
    }
    EXPECT_EQ(event(2)->getTrophy(), 2);
    // The damaged entries are left out, the readable ones and anything else kept.
    const PropertyValue::Dictionary& loaded = manager->eventInfoDic();
    EXPECT_EQ(loaded.count(Event::bestPosKey(6)), 0u);
    EXPECT_EQ(loaded.count(Event::lockKey(7)), 0u);
    EXPECT_EQ(loaded.count(Event::bestTimeKey(8)), 1u);
    EXPECT_EQ(loaded.at("other"), PropertyValue("kept"));
    EXPECT_EQ(onlyCopyOf(CloudUserDefaults::mirroredKey("newyearseve")),
              std::string(stored.data()->begin(), stored.data()->end()));
}

TEST_F(EventTest, AnUnreadableDictionaryStartsEmptyAndIsKeptAside) {
    // Each value fails one step later than the one before: text instead of data, data that is no
    // archive, and a valid archive that holds an array instead of a dictionary.
    const PropertyValue unreadable[] = {
        PropertyValue("not an archive"),
        PropertyValue(PropertyValue::Data{1, 2, 3}),
        PropertyValue(KeyedArchiver::archive(PropertyValue(PropertyValue::Array{1, 2})).value()),
    };
    for (const PropertyValue& stored : unreadable) {
        // Clears the copies of the previous case, so that the count of one below belongs to this
        // case alone.
        removeCopies();
        CloudUserDefaults::setObject(stored, "newyearseve");
        GlobalDataManager* manager = reloaded();
        EXPECT_TRUE(manager->eventInfoDic().empty()) << StoredValue::describe(stored);
        EXPECT_EQ(event(1)->posBest(), -1);
        EXPECT_EQ(copies().size(), 1u) << StoredValue::describe(stored);
    }
}

TEST_F(EventTest, TheBundleTrophyRisesOnlyWithItsWeakestEvent) {
    EventBundle* events = bundle(0);
    events->events()[0]->setBestPos(1);
    // The bundle trophy is that of its weakest event, so a single gold among nine changes nothing.
    EXPECT_EQ(events->updateTrophy(), 0) << "the other events have no trophy";
    for (const RefPtr<Event>& held : events->events())
        held->setBestPos(1);
    EXPECT_TRUE(events->isCompleted());
    EXPECT_EQ(events->completedEventsWithAtLeast(3), 9);
    // The return value is the number of steps the trophy rose, here from 0 to 3. Asking again
    // gives 0, so the same prize is not paid twice.
    EXPECT_EQ(events->updateTrophy(), 3) << "none to gold pays the whole prize";
    EXPECT_EQ(events->updateTrophy(), 0);
    events->save();
    EXPECT_EQ(CloudUserDefaults::integerForKey("cat0boy"), 3);

    // A tampered trophy reads on the scale.
    const std::pair<PropertyValue, int> stored[] = {{-5, 0}, {9, 3}, {1, 1}, {PropertyValue::Data{}, 0}};
    for (const auto& [value, trophy] : stored) {
        CloudUserDefaults::setObject(value, "cat1boy");
        EXPECT_EQ(reloaded()->getEventForCategory(1)->currentTrophy(), trophy)
            << StoredValue::describe(value);
    }
}

TEST_F(EventTest, ChampionshipsOpenTheNextLicenceCategoryAtTheirPlaces) {
    // Each championship is tried at the last place that still opens a category and at the next
    // worse one: 3 and 4 for event 7, 2 and 3 for event 25, 1 and 2 for event 54. Events 99 and 2
    // open nothing even when won.
    const struct {
        int event;
        int place;
        int opens; // the category opened, or -1
    } cases[] = {{7, 3, 1},  {7, 4, -1},  {7, 0, -1}, {7, -1, -1}, {25, 3, -1},
                 {25, 2, 2}, {54, 2, -1}, {54, 1, 3}, {99, 1, -1}, {2, 1, -1}};
    for (const auto& c : cases) {
        GlobalDataManager* manager = reloaded();
        EXPECT_EQ(event(c.event)->checkToUnlockLicenseBundle(c.place), c.opens >= 0)
            << c.event << " " << c.place;
        // Category 0 is left out because it is open from the start. When opens is -1 no category
        // equals it, so all three must still be locked.
        for (int category = 1; category < 4; ++category) {
            EXPECT_EQ(manager->getLicenseForCategory(category)->isLocked(), category != c.opens)
                << c.event << " " << c.place;
            // Without this, an unlock stored by one case could be read back by the reload of the
            // next, which expects closed categories.
            CloudUserDefaults::removeObjectForKey(LicenseBundle::unlockKey(category));
        }
    }
}

TEST_F(EventTest, DebugResetAndUnlockTouchOnlyWhatTheyShould) {
    EventBundle* events = bundle(1);
    events->events()[2]->setBestPos(3);
    events->events()[2]->setBestTime(50);
    events->unlockAll();
    // unlockAll gives first place only to events without a result, so the third place set above
    // survives.
    EXPECT_EQ(events->events()[2]->posBest(), 3) << "a result is left alone";
    EXPECT_EQ(events->events()[3]->posBest(), 1);
    EXPECT_FALSE(events->events()[3]->isLocked());
    // Index 3 in the bundle that starts at id 10 is event 13. Its new place is already in the
    // dictionary without a separate save here.
    EXPECT_EQ(GlobalDataManager::sharedInstance()->eventInfoDic().at(Event::bestPosKey(13)),
              PropertyValue(1.0f));

    // The trophy has to be raised before the reset, or there would be nothing to show that it
    // stays. The weakest event is the third place, so it becomes 1.
    events->updateTrophy();
    events->resetAll();
    for (const RefPtr<Event>& held : events->events()) {
        EXPECT_EQ(held->posBest(), -1);
        // After a reset the locks are as on a fresh start, with only the first event of the bundle
        // open.
        EXPECT_EQ(held->isLocked(), held != events->events().front());
    }
    EXPECT_EQ(events->events()[2]->bestTime(), 50) << "the best time stays";
    EXPECT_EQ(events->currentTrophy(), 1) << "the trophy stays";

    Event* locked = events->events()[4].get();
    // The flag is set only by a change from locked to open. The reset above locked this event
    // again, so the first call sets it and the second, on an open event, does not.
    locked->unlock();
    EXPECT_TRUE(locked->hasJustBeenUnlocked());
    locked->setHasJustBeenUnlocked(false);
    locked->unlock();
    EXPECT_FALSE(locked->hasJustBeenUnlocked()) << "an open event is left alone";
}

} // namespace
