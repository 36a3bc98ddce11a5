/*
 * Checks the career's event menus from the class cards to the start of a race. A test opens the
 * title menu, goes to the class cards, activates one and works on the selection layer that
 * appears, with its strip of events, its boats, its labels and its buttons. Results are read from
 * the layer, the sounds played, the stored record and the current game settings. Events, bundles,
 * boats and profile settings are shared between menus, so they are prepared before a menu is
 * built, and building it again shows what was remembered.
 */
#include "app/shell/ControlEvent.h"
#include "career/BestTimesDictionary.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/LocalizedFormat.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/front/ShopLayer.h"
#include "menus/modes/EventClassLayer.h"
#include "menus/modes/EventClassSelectionLayer.h"
#include "menus/modes/ModeMenuTestSupport.h"
#include "menus/modes/ModeMenus.h"
#include "menus/modes/ProfileRecord.h"
#include "menus/modes/VLMenuItemEvent.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/course/Track.h"
#include "story/StoryCoders.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

using platform::PropertyValue;

namespace {} // namespace

// The title menu with the real event menus over a new profile's career, the story's event conversations
// done unless a test asks for them.
class EventMenusTest : public MainMenuTest {
protected:
    // The career outlives the test: what the test leaves in it is made before the count (the player's two
    // boats, and the records a race of theirs on the amateur tracks keeps), and the boats are put back.
    void SetUp() override {
        // The career is prepared before the base SetUp. The factories, the tutorial flag and the
        // story's state come after it, and all of this precedes the first build().
        clearDefaults();
        registerCareerCoders();
        installStory();
        makeCareerRecords();
        MainMenuTest::SetUp();
        MainMenuLayer::setModeMenuFactories({});
        installModeMenus();
        ProfileSettings::sharedInstance()->setIsTutoOver(true);
        // A pending conversation would open over the selection layer as soon as a bundle is
        // entered, so every row of the table is marked done here.
        for (const EventClassSelectionLayer::StoryRow& row : EventClassSelectionLayer::storyTable())
            setDone(row.convo);
    }

    void TearDown() override {
        // The boats are restored first. Ghost archives still being written are then waited for and
        // the main queue drained, so neither is pending when the base TearDown runs.
        ownBoats({0, 1});
        waitForGhostArchives();
        platform::DispatchQueue::main().drain();
        MainMenuTest::TearDown();
    }

    static void makeCareerRecords() {
        ownBoats({0, 1});
        // One entry for each pair of boat and amateur track. The time of 0 makes the record
        // without counting as a lap: the best-time label stays empty until a real time is added.
        BestTimesDictionary* times = GlobalDataManager::sharedInstance()->bestTimesDic();
        for (const RefPtr<Event>& event : eventsOf(0))
            for (const int type : {0, 1})
                times->addBestTime(GameSettings::kCareerEvent, 1, type, event->trackName(), 0);
    }

    // Builds a new title menu on each call, so changes made to the career beforehand take effect
    // in it. The half second lets the cards slide in. If the cast fails the test is marked failed
    // and null is returned.
    EventClassLayer* openClasses() {
        MainMenuLayer* menu = build();
        menu->showMenuEventClass(nullptr);
        wait(0.5f);
        auto* layer = dynamic_cast<EventClassLayer*>(menu->eventClassLayer());
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    // Takes the player's way, through the class card, and waits for the change of screens. The
    // result is null when the category is locked, because its card then opens nothing. Calling it
    // again is how a test checks what a new menu remembers.
    EventClassSelectionLayer* openEvents(int category) {
        EventClassLayer* layer = openClasses();
        layer->card(category)->activate();
        wait(0.8f);
        return layer->selectionLayer();
    }

    // A reference to the shared bundle's own list. Unlocking an event or setting its place through
    // it changes the career that the menus read.
    static const std::vector<RefPtr<Event>>& eventsOf(int category) { return events(category)->events(); }
    // Makes lastPlay() return 0 for sounds played so far, so a later value other than 0 means the
    // sound was played after this call.
    static void clearEffects() { WKLSounds::sharedInstance()->stopAllEffect(); }
};

TEST_F(EventMenusTest, ClassCardsShowALockOrTheirTrophyAndThePrize) {
    // A first place in every event gives the amateur bundle its gold trophy once updateTrophy()
    // has worked it out from the places.
    for (const RefPtr<Event>& event : eventsOf(0))
        event->setBestPos(1);
    events(0)->updateTrophy();
    // A locked bundle shows its lock whatever trophy it holds.
    for (const RefPtr<Event>& event : eventsOf(2))
        event->setBestPos(2);
    events(2)->updateTrophy();
    // Without a trophy here, the lock on card 2 would not show that the lock goes before the
    // trophy.
    ASSERT_GT(events(2)->currentTrophy(), 0);
    EventClassLayer* layer = openClasses();
    ASSERT_TRUE(events(2)->isLocked());
    // The status picture expected for categories 0 to 3. Category 2 expects the lock despite its
    // trophy.
    const char* const cases[] = {"large_gold_trophy.png", "lock.png", "lock.png", "lock.png"};
    for (int category = 0; category < 4; ++category) {
        SCOPED_TRACE(category);
        VLMenuItemSprite* card = layer->card(category);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(childShowing(card, events(category)->cardImage()), nullptr);
        // This small trophy marks the prize and is on all four cards, whatever the player has won.
        // The earned trophy is the separate status sprite.
        EXPECT_NE(childShowing(card, "small_gold_trophy.png"), nullptr);
        EXPECT_TRUE(shows(layer->statusSprite(category), cases[category]));
        ASSERT_NE(layer->prizeLabel(category), nullptr);
        EXPECT_EQ(layer->prizeLabel(category)->string(),
                  std::to_string(events(category)->goldPrize()) + " coins");
    }
}

TEST_F(EventMenusTest, AnOpenBundleWithoutTrophyHasNoBadgeAndLicencesOpenBundlesWhenTheMenuIsMade) {
    licenses(1)->unlock();
    licenses(1)->unlockAll();
    ASSERT_TRUE(licenses(1)->isCompleted());
    // Completing the licences does not open the bundle by itself. It is still locked here and is
    // opened when the class menu is made, just below.
    ASSERT_TRUE(events(1)->isLocked());
    EventClassLayer* layer = openClasses();
    EXPECT_FALSE(events(1)->isLocked());
    // An open bundle without a trophy has no status sprite at all, so callers must expect null.
    EXPECT_EQ(layer->statusSprite(1), nullptr);
    EXPECT_EQ(layer->statusSprite(0), nullptr) << "bundle 0 is open and has no trophy yet";
    EXPECT_TRUE(shows(layer->statusSprite(2), "lock.png"));
}

TEST_F(EventMenusTest, ALockedCardDoesNothingAndTheTutorialPulsesCardC) {
    // Must be set before build(): with these menu settings the class menu comes up in its tutorial
    // state.
    ProfileSettings::sharedInstance()->setMenuSettings(2, 0);
    MainMenuLayer* menu = build();
    // Opened by hand because openClasses() would wait half a second first, and the opacity has to
    // be sampled at 0.3 and 0.55 seconds of the fade.
    menu->showMenuEventClass(nullptr);
    auto* layer = dynamic_cast<EventClassLayer*>(menu->eventClassLayer());
    ASSERT_NE(layer, nullptr);
    wait(0.3f);
    const std::uint8_t early = layer->card(0)->opacity();
    wait(0.25f);
    EXPECT_GT(layer->card(0)->opacity(), early) << "card C fades in over and over";
    // The other three cards are held at one fixed opacity while card C pulses.
    for (int category = 1; category < 4; ++category)
        EXPECT_EQ(layer->card(category)->opacity(), EventClassLayer::kTutorialDimmed);
    clearEffects();
    layer->card(2)->activate();
    wait(0.8f);
    EXPECT_EQ(layer->selectionLayer(), nullptr);
    // Zero means not played since clearEffects(): a locked card gives no confirming sound either.
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundConfirm), 0u);
}

TEST_F(EventMenusTest, OpeningASecondBundleReplacesTheFirst) {
    events(1)->unlock();
    EventClassLayer* layer = openClasses();
    layer->card(0)->activate();
    wait(0.8f);
    // This reference keeps the first layer alive after its parent lets it go, so its state can
    // still be examined.
    RefPtr<EventClassSelectionLayer> first(layer->selectionLayer());
    ASSERT_NE(first, nullptr);
    layer->closeAndGoToEventBundle(events(1), 0);
    wait(0.1f);
    ASSERT_NE(layer->selectionLayer(), nullptr);
    EXPECT_NE(layer->selectionLayer(), first.get());
    EXPECT_EQ(layer->selectionLayer()->bundle(), events(1));
    // The replaced layer must be out of the tree and emptied of its children, not merely hidden.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_TRUE(first->children().empty());
    // Counts the selection layers still attached to the class layer, since a left-over one would
    // go unnoticed through selectionLayer().
    int selections = 0;
    for (const RefPtr<VLNode>& child : layer->children())
        selections += dynamic_cast<EventClassSelectionLayer*>(child.get()) != nullptr;
    EXPECT_EQ(selections, 1);
}

TEST_F(EventMenusTest, ABronzeOpensTheNextEventWhichIsThenSelectedOverTheRememberedOne) {
    const auto& list = eventsOf(0);
    ASSERT_GE(list.size(), 4u);
    // Remembered: the first event; the first has a bronze, which opens the second in memory only.
    ProfileRecord record(EventClassSelectionLayer::kRecordName);
    // For this profile the inner key is "11pos0": the number at the end is the bundle's category
    // and the value is an event's id, not its position in the strip.
    record.set(record.innerKey("pos", 0), list[0]->eventId());
    ASSERT_TRUE(record.save());
    list[0]->setBestPos(3);
    ASSERT_TRUE(list[1]->isLocked());
    const auto before = platform::Defaults::standard().object(Event::lockKey(list[1]->eventId()));
    clearEffects();
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    // Entering the bundle opened it. The rule goes one event at a time: list[0] has a third place,
    // so list[1] opens, but list[1] has no place yet, so list[2] stays locked.
    EXPECT_FALSE(list[1]->isLocked());
    EXPECT_TRUE(list[2]->isLocked()) << "an event without a trophy opens nothing";
    // The record names list[0], but an event that has just been opened is chosen before the
    // remembered one.
    EXPECT_EQ(selection->selectedEvent(), list[1].get());
    EXPECT_FALSE(list[1]->hasJustBeenUnlocked()) << "the flag is spent on this selection";
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundCardSelected), 0u) << "the layer's own selection is silent";
    // The three faces of a card: a lock, a flag for an open event without a trophy, and the trophy
    // won.
    EXPECT_NE(childShowing(selection->cards()[2].get(), "lock.png"), nullptr);
    EXPECT_NE(childShowing(selection->cards()[1].get(), "smallFlagMenu.png"), nullptr);
    EXPECT_NE(childShowing(selection->cards()[0].get(), "large_bronze_trophy.png"), nullptr);

    // Built again, the remembered event wins now the flag is spent.
    selection->backButton()->activate();
    selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    // The remembered event is now list[1], because leaving with Back stored the selection over the
    // first record.
    EXPECT_EQ(selection->selectedEvent(), list[1].get());
    // Moves to list[0] as a player would. The sound check below and the next opening both depend
    // on this step, since Back then stores list[0].
    selection->strip()->moveToItemLeft(false);
    EXPECT_NE(lastPlay(ModeMenuScreen::kSoundCardSelected), 0u) << "a player's selection clicks";
    selection->backButton()->activate();
    selection = openEvents(0);
    EXPECT_EQ(selection->selectedEvent(), list[0].get());
}

TEST_F(EventMenusTest, AnUnreadableRecordOrOneNamingOtherBoatsAndEventsFallsBack) {
    // Packs a value as the game stores its record, so that a case can be a readable archive with
    // unusable contents.
    const auto archive = [](PropertyValue root) {
        return PropertyValue(*platform::KeyedArchiver::archive(root));
    };
    // From the outside in: text instead of data, bytes that are no archive, an archive holding an
    // array, a dictionary whose event is text, and one that names event 99 and boat 40.
    const PropertyValue cases[] = {
        PropertyValue(std::string("not an archive")),
        PropertyValue(PropertyValue::Data{1, 2, 3, 4}),
        archive(PropertyValue(PropertyValue::Array{PropertyValue(3)})),
        archive(PropertyValue::Dictionary{{"11pos0", PropertyValue(std::string("three"))},
                                          {"roza0", PropertyValue(1)}}),
        archive(PropertyValue::Dictionary{{"11pos0", PropertyValue(99)}, {"roza0", PropertyValue(40)}}),
    };
    // With every event open, choosing the first one cannot be put down to the others being locked.
    events(0)->unlockAll();
    for (const PropertyValue& stored : cases) {
        SCOPED_TRACE(StoredValue::describe(stored));
        // Repeated for each case, because stepping through the menus may change the player's boats
        // or the current one.
        ownBoats({0, 1});
        platform::Defaults::standard().set("11boatdic", stored);
        EventClassSelectionLayer* selection = openEvents(0);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->selectedEvent(), eventsOf(0)[0].get());
        // Boat 0 is expected even for the record that holds 1 under "roza0", although the player
        // owns boat 1.
        EXPECT_EQ(selection->selectedBoatType(), 0);
        // Back writes the record anew. It must end up with two entries, valid ones, so nothing of
        // the unreadable value is carried over.
        selection->backButton()->activate();
        const PropertyValue rewritten = storedRecord("11boatdic");
        ASSERT_NE(rewritten.dictionary(), nullptr);
        EXPECT_EQ(rewritten.dictionary()->size(), 2u);
        EXPECT_EQ(rewritten["11pos0"].toInteger(), eventsOf(0)[0]->eventId());
        EXPECT_EQ(rewritten["roza0"].toInteger(), 0);
    }
}

TEST_F(EventMenusTest, TheRecordKeysCarryTheProfilePrefixButTheBoatKeyNone) {
    const char* prefixes[] = {"11", "?22!", "?33!"};
    for (int profile = 0; profile < 3; ++profile) {
        SCOPED_TRACE(profile);
        // Switched before the menu is built, so that the whole visit, reading and saving, runs
        // under this profile's prefix.
        GlobalSettings::sharedInstance()->setCurrentProfile(profile);
        EventClassSelectionLayer* selection = openEvents(0);
        ASSERT_NE(selection, nullptr);
        selection->backButton()->activate();
        const std::string prefix = prefixes[profile];
        const PropertyValue stored = storedRecord(prefix + "boatdic");
        ASSERT_NE(stored.dictionary(), nullptr);
        EXPECT_EQ(stored.dictionary()->size(), 2u);
        // The prefix appears twice, in the name of the record and in the event's key inside it.
        // With "?22!" the record "?22!boatdic" holds "?22!pos0", while the boat's key is "roza0"
        // for all three profiles.
        EXPECT_EQ(stored[prefix + "pos0"].toInteger(), eventsOf(0)[0]->eventId());
        EXPECT_EQ(stored["roza0"].toInteger(), 0);
    }
    // The current profile is shared, and the other tests look for the record under the prefix of
    // profile 0.
    GlobalSettings::sharedInstance()->setCurrentProfile(0);
}

TEST_F(EventMenusTest, TheStoryTableStartsOnlyTheFirstPendingRowOfTheCategoryOnceItsEventIsOpen) {
    StoryCoordinator& coordinator = story();
    // Leaves just the given conversations of the table pending: everything is reset, then each row
    // that is not in the list is marked done. An empty list therefore leaves nothing pending.
    const auto onlyPending = [&](std::initializer_list<int> pending) {
        coordinator.resetAll();
        for (const EventClassSelectionLayer::StoryRow& row : EventClassSelectionLayer::storyTable())
            if (std::find(pending.begin(), pending.end(), row.convo) == pending.end())
                coordinator.setConvoDone(row.convo);
    };
    // Asks the rule directly, without a menu. It returns the conversation to start, or -1 for
    // none.
    const auto pendingFor = [&](int category, std::span<const RefPtr<Event>> list) {
        return EventClassSelectionLayer::pendingConvoFor(category, list, &coordinator);
    };

    // Category 0: 19 waits on card 1; while it is locked nothing starts, even though 26's card is open.
    const auto& amateur = eventsOf(0);
    onlyPending({19, 26, 21, 27, 22});
    amateur[2]->unlock();
    // Rows are tried in the order of the table. The first one still pending decides, and if its
    // card is locked the later rows are not tried.
    EXPECT_EQ(pendingFor(0, amateur), -1);
    amateur[1]->unlock();
    EXPECT_EQ(pendingFor(0, amateur), 19);
    EXPECT_EQ(pendingFor(1, amateur), -1) << "the rows of another category";
    coordinator.setConvoDone(19);
    // With 19 done, the next pending row is reached, and its card has been open since the start of
    // the test.
    EXPECT_EQ(pendingFor(0, amateur), 26);
    onlyPending({});
    EXPECT_EQ(pendingFor(0, amateur), -1);

    // Category 3: 48 waits for gold on card 39; rows past a short bundle's cards start nothing.
    const auto& super = eventsOf(3);
    ASSERT_GE(super.size(), 40u);
    // With all cards open, only the place reached on card 39 can hold conversation 48 back.
    for (const RefPtr<Event>& event : super)
        event->unlock();
    onlyPending({48});
    // A second place is not enough. The same card with a first place, two lines on, starts it.
    super[39]->setBestPos(2);
    EXPECT_EQ(pendingFor(3, super), -1);
    super[39]->setBestPos(1);
    EXPECT_EQ(pendingFor(3, super), 48);
    onlyPending({25, 50});
    // Both are pending and the earlier row is chosen. In the list of ten below, 25 cannot start
    // because its card is missing, and 50 does not take its place.
    EXPECT_EQ(pendingFor(3, super), 25);
    EXPECT_EQ(pendingFor(3, std::span(super).first(10)), -1) << "card 14 is past these ten";
    onlyPending({49});
    // The card that 49 waits for is among the first ten, so a short list is not refused as a
    // whole.
    EXPECT_EQ(pendingFor(3, std::span(super).first(10)), 49);
}

TEST_F(EventMenusTest, EnteringABundleStartsItsPendingConversationOverTheScreen) {
    // Undoes what SetUp marked, so all the conversations are pending. Card 1 is then opened
    // because conversation 19 waits for it.
    story().resetAll();
    eventsOf(0)[1]->unlock();
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->lastConvo(), 19);
    bool hosted = false;
    // The conversation window has to be a child of the selection layer itself, which is what puts
    // it over this screen.
    for (const RefPtr<VLNode>& child : selection->children())
        hosted = hosted || dynamic_cast<ConversationWindow*>(child.get()) != nullptr;
    EXPECT_TRUE(hosted);
}

TEST_F(EventMenusTest, BoatsOfTheClassOrBelowWithTheWarningSignAndTheArrowsWrap) {
    ownBoats({0, 6, 1});
    events(1)->unlock();
    EventClassSelectionLayer* classB = openEvents(1);
    ASSERT_NE(classB, nullptr);
    // Type 6 belongs to class B, the class of this bundle, so the class-C boats 0 and 1 are left
    // out although the player owns them.
    EXPECT_EQ(classB->availableBoats(), std::vector<int>{6}) << "a boat of the class hides the lower ones";
    EXPECT_FALSE(classB->warningSign()->visible());
    classB->rightArrow()->activate();
    EXPECT_EQ(classB->selectedBoatType(), 6) << "one boat offered: the arrows keep it";
    classB->backButton()->activate();
    wait(0.5f);

    // Now there is no boat of class B. The lower ones are offered instead, and the sign warns that
    // they are below the bundle's class.
    ownBoats({0, 1});
    EventClassSelectionLayer* selection = openEvents(1);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->availableBoats(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(selection->warningSign()->visible());
    EXPECT_EQ(selection->selectedBoatType(), 0);
    const std::string firstName = selection->boatLabel()->string();
    selection->leftArrow()->activate();
    EXPECT_EQ(selection->selectedBoatType(), 1) << "left from the first wraps to the last";
    // The argument is a class mask, where 1 is class C. The choice is recorded under the boat's
    // own class, even though it was made in a class-B bundle.
    EXPECT_EQ(player()->currentRozaTypeFor(1), 1) << "the choice is the player's current boat";
    EXPECT_NE(selection->boatLabel()->string(), firstName);
    selection->rightArrow()->activate();
    EXPECT_EQ(selection->selectedBoatType(), 0) << "right from the last wraps to the first";
    selection->rightArrow()->activate();
    EXPECT_EQ(selection->selectedBoatType(), 1);
    selection->backButton()->activate();
    // The number in the key is the bundle's category and the value is the boat's type. Both happen
    // to be 1 here.
    EXPECT_EQ(storedRecord("11boatdic")["roza1"].toInteger(), 1);

    // Built again, the class's current boat is selected.
    selection = openEvents(1);
    EXPECT_EQ(selection->selectedBoatType(), 1);
}

TEST_F(EventMenusTest, APlayerWithoutABoatForTheBundleIsGivenBoatOneOnceAndItIsSaved) {
    ownBoats({});
    // Saved without boats, so that finding one in the save data later proves that entering the
    // bundle stored it.
    player()->save();
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    // The gift is boat type 1, not the first type 0, and it is offered in the same visit.
    EXPECT_EQ(selection->availableBoats(), std::vector<int>{1});
    EXPECT_TRUE(player()->hasRozaType(1));
    EXPECT_EQ(player()->currentRozaTypeFor(1), 1);
    ASSERT_NE(selection->boatPicture(), nullptr);
    EXPECT_TRUE(shows(selection->boatPicture(), RozaStats::spriteNameForRozaType(1)));

    // What is saved owns it: a player read from the save data has it as its current boat of class C.
    RefPtr<PilotPlayer> reread = RefPtr<PilotPlayer>::make();
    ASSERT_TRUE(reread->init());
    EXPECT_TRUE(reread->hasRozaType(1));
    EXPECT_EQ(reread->currentRozaTypeFor(1), 1);
    // Entering again gives nothing more.
    selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    // A second entry finds a boat that fits and adds none, so the count stays at one.
    EXPECT_EQ(player()->boatsOwnedList().size(), 1u);
}

TEST_F(EventMenusTest, TheLabelsShowTheEventsFacts) {
    events(0)->unlockAll();
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    Event* event = eventsOf(0)[0].get();
    ASSERT_EQ(selection->selectedEvent(), event);
    EXPECT_EQ(selection->racersLabel()->string(),
              LocalizedFormat::format("Racers: %d", {event->opponentNumber() + 1}));
    EXPECT_EQ(selection->lapsLabel()->string(), LocalizedFormat::format("Laps: %d", {event->lapNumber()}));
    EXPECT_EQ(selection->trackLabel()->string(), Track::getTrackNameForType(event->trackName()));
    EXPECT_EQ(selection->prizeLabel()->string(),
              LocalizedFormat::format("First prize: %d coins", {event->prizeForGold()}));
    EXPECT_EQ(selection->titleLabel()->string(), EventClassSelectionLayer::typeNameFor(event->eventType()));
    EXPECT_EQ(selection->titleLabel()->color(), EventClassSelectionLayer::colorFor(event->eventType()));
    EXPECT_EQ(selection->bestTimeLabel()->string(), "") << "no lap yet";

    // A lap of this boat on this track shows; a championship's name is green.
    GlobalDataManager::sharedInstance()->bestTimesDic()->addBestTime(2, 1, 0, event->trackName(), 41.256f);
    // The labels are filled in when an event is selected. Moving to the next event and back
    // selects the first again, which makes the new lap appear.
    selection->strip()->moveToItemRight(false);
    selection->strip()->moveToItemLeft(false);
    // Shown with two decimals, so 41.256 seconds reads 41.26.
    EXPECT_EQ(selection->bestTimeLabel()->string(), LocalizedFormat::format("Best lap : %.2fs", {41.256}));
    EXPECT_EQ(EventClassSelectionLayer::colorFor(5), (vlColor3B{60, 255, 120}));
    EXPECT_EQ(EventClassSelectionLayer::colorFor(8), (vlColor3B{128, 128, 0}));
    // A type without a colour of its own is white. Names work the same way: type 8 and licence
    // category 4 have none and give an empty string.
    EXPECT_EQ(EventClassSelectionLayer::colorFor(9), (vlColor3B{255, 255, 255}));
    EXPECT_EQ(EventClassSelectionLayer::typeNameFor(4), "Ceasefire");
    EXPECT_EQ(EventClassSelectionLayer::typeNameFor(8), "");
    EXPECT_EQ(EventClassSelectionLayer::getStringForLicenseCategory(3), "Super Events");
    EXPECT_EQ(EventClassSelectionLayer::getStringForLicenseCategory(4), "");

    // Event 0 belongs to no bundle; shown, its prize is the starting funds.
    RefPtr<Event> zero = RefPtr<Event>::make();
    ASSERT_TRUE(zero->initWithName(0));
    // A loose card with an empty picture and no callback. It never joins the strip, which is
    // enough for the description to read its event.
    RefPtr<VLMenuItemEvent> card(
        VLMenuItemEvent::itemWithEvent(zero.get(), VLSprite::node(), nullptr, nullptr));
    selection->setDescriptionWindowForEvent(card.get());
    EXPECT_EQ(selection->prizeLabel()->string(), "Prize: starting funds");
}

TEST_F(EventMenusTest, StartRefusesALockedEventAndFadesOnceIntoAnOpenOne) {
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    // The second event is still locked in a new career, as the next line makes sure.
    selection->strip()->moveToItemRight(false);
    ASSERT_TRUE(selection->selectedEvent()->isLocked());
    clearEffects();
    selection->startButton()->activate();
    EXPECT_NE(lastPlay(ModeMenuScreen::kSoundRefused), 0u);
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundRaceStart), 0u);
    EXPECT_FALSE(storedRecord("11boatdic").isNull()) << "the record is saved all the same";
    // A refused start must not leave a scene waiting at the director.
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), nullptr);

    selection->strip()->moveToItemLeft(false);
    Event* event = eventsOf(0)[0].get();
    ASSERT_EQ(selection->selectedEvent(), event);
    selection->startButton()->activate();
    // The scene waiting to be shown. Its address is kept so that later presses can be checked
    // against it.
    VLNode* fade = VLDirector::sharedDirector()->nextScene();
    EXPECT_NE(dynamic_cast<VLTransitionFade*>(fade), nullptr);
    EXPECT_FALSE(selection->startButton()->isEnabled());
    // Start is pressed again by touch and by pad, the two ways in, while the fade is under way. A
    // second race would put another scene here.
    selection->startButton()->activate();
    selection->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), fade) << "one race, however often Start is pressed";
    const GameSettings race = ProfileSettings::sharedInstance()->currentGameSettings();
    EXPECT_EQ(race.gamemode, GameSettings::kCareerEvent);
    EXPECT_EQ(race.nbLap, event->lapNumber());
    EXPECT_EQ(race.nbOpponent, event->opponentNumber());
    EXPECT_EQ(race.trackName, event->trackName());
    // Compared by address: the race uses the player's own boat and, further down, the career's own
    // event, not copies of them.
    EXPECT_EQ(race.heroRoza.get(), player()->rozaWithType(0));
    EXPECT_EQ(race.license.get(), nullptr);
    EXPECT_EQ(race.music, Track::getMusicForTrack(event->trackName()));
    EXPECT_EQ(race.event.get(), event);
    EXPECT_EQ(race.areGunsEnabled, event->eventType() != Event::kCeasefireType);
}

TEST_F(EventMenusTest, GunsAreOffInACeasefireOnly) {
    RozaStats* boat = player()->rozaWithType(0);
    for (int category = 0; category < 4; ++category)
        for (const RefPtr<Event>& event : eventsOf(category)) {
            SCOPED_TRACE(event->eventId());
            // Needs no open menu, so all events of the four categories can be run through the
            // rule. Type 4, which is named "Ceasefire", is the one that turns guns off.
            EventClassSelectionLayer::setGameSettingsWithEvent(event.get(), boat);
            EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().areGunsEnabled,
                      event->eventType() != 4);
        }
}

TEST_F(EventMenusTest, TheShopShortcutLeavesTheMarkerAndTheTitleMenuOpensTheShop) {
    // Set before the layer is made, which then hides its shop button.
    ProfileSettings::sharedInstance()->setIsTutoOver(false);
    EventClassSelectionLayer* hidden = openEvents(0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->shopButton()->visible()) << "no shop before the tutorial is over";
    // The pad can still be put on the hidden button, here in the last of the grid's five rows.
    // Being invisible is therefore not enough, and A has to be refused separately.
    hidden->navigation()->setPosition({0, 4});
    ASSERT_EQ(hidden->navigation()->ptrAtCurrentPos(), hidden->shopButton());
    hidden->controlEvent(true, ControlEvent::kA);
    EXPECT_TRUE(hidden->visible()) << "nor to the pad";
    EXPECT_EQ(_menu->shopLayer(), nullptr);
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    // Opened anew, because the button's visibility was settled for the earlier layer before the
    // tutorial flag changed.
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->shopButton()->visible());
    clearEffects();
    selection->shopButton()->activate();
    EXPECT_NE(lastPlay(EventClassSelectionLayer::kSoundShop), 0u);
    EXPECT_FALSE(selection->visible());
    // The marker is a game setting that describes no race and carries the selected event. The
    // track is -1 because 0 is a real track.
    const GameSettings marker = ProfileSettings::sharedInstance()->currentGameSettings();
    EXPECT_EQ(marker.gamemode, GameSettings::kNoRace);
    EXPECT_EQ(marker.nbLap, 0);
    EXPECT_EQ(marker.nbOpponent, 0);
    EXPECT_EQ(marker.trackName, -1);
    EXPECT_EQ(marker.heroRoza.get(), nullptr);
    EXPECT_EQ(marker.license.get(), nullptr);
    EXPECT_EQ(marker.music, "");
    EXPECT_EQ(marker.event.get(), eventsOf(0)[0].get());
    EXPECT_TRUE(marker.areGunsEnabled);
    // The button does not open the shop on its own layer: the title menu has changed to its shop
    // page.
    EXPECT_EQ(_menu->menuShowedPresently(), MainMenuLayer::kShop);
    EXPECT_NE(_menu->shopLayer(), nullptr);
    // The choices are stored on this way out too, as they are by Back and Start.
    EXPECT_FALSE(storedRecord("11boatdic").isNull());
}

TEST_F(EventMenusTest, ABundleWithoutEventsHasNoStripNoStartAndNoMarker) {
    EventClassLayer* layer = openClasses();
    // Category 7 lies beyond the four real ones, which gives a bundle with an empty list of
    // events.
    RefPtr<EventBundle> empty = RefPtr<EventBundle>::make();
    ASSERT_TRUE(empty->initDefaultForCategory(7));
    EventClassSelectionLayer* none = EventClassSelectionLayer::layerWithParent(layer, empty.get());
    ASSERT_NE(none, nullptr);
    // The layer is made and attached by hand, since no class card leads to this bundle.
    layer->addChild(none);
    EXPECT_EQ(none->strip(), nullptr);
    EXPECT_EQ(none->selectedEvent(), nullptr);
    EXPECT_FALSE(none->startButton()->isEnabled());
    // The pad calls the layer directly and does not pass through the disabled button, so it must
    // be refused on its own.
    none->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), nullptr);
    // Cleared first, so that an event found afterwards could only have come from the shop button.
    // Without a selected event there is nothing to put in the marker.
    ProfileSettings::sharedInstance()->resetGameSettings();
    none->shopButton()->activate();
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().event.get(), nullptr);
}

TEST_F(EventMenusTest, ThePadScrollsTheStripStepsTheBoatAndStarts) {
    events(0)->unlockAll();
    EventClassSelectionLayer* selection = openEvents(0);
    ASSERT_NE(selection, nullptr);
    Navig2DMenuContainer* grid = selection->navigation();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->matrixSize().height, 5);
    // The pad starts on the boat's left arrow, yet right and left scroll the events from there.
    // They step the boat only when the boat window is selected, one row further down.
    EXPECT_EQ(grid->ptrAtCurrentPos(), selection->leftArrow());
    selection->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(selection->selectedEvent(), eventsOf(0)[1].get());
    selection->controlEvent(false, ControlEvent::kRight);
    EXPECT_EQ(selection->selectedEvent(), eventsOf(0)[1].get()) << "releases do nothing";
    selection->controlEvent(true, ControlEvent::kDown);
    EXPECT_EQ(grid->ptrAtCurrentPos(), selection->boatWindow());
    selection->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(selection->selectedBoatType(), 1);
    selection->controlEvent(true, ControlEvent::kLeft);
    EXPECT_EQ(selection->selectedBoatType(), 0);
    // A starts the race from the boat window, with no need to go to Start. The event is the one
    // scrolled to above, not the first.
    selection->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().gamemode, GameSettings::kCareerEvent);
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().event.get(), eventsOf(0)[1].get());
}

// A won race leaves its place in the event and the menu settings (5, 2): the title menu opens the bundle
// again at once, with the trophy on the card and the next event open and selected.
TEST_F(EventMenusTest, AfterACareerRaceTheTitleMenuReopensTheBundle) {
    events(1)->unlock();
    const auto& list = eventsOf(1);
    Event* event = list[0].get();
    ASSERT_TRUE(list[1]->isLocked());
    // Stands in for the race just run: mode 2, one lap, 3 opponents, no boat or licence, and the
    // event that leads back to the bundle.
    ProfileSettings::sharedInstance()->setGame(2, 1, 3, event->trackName(), nullptr, nullptr, "", event,
                                               true);
    event->setBestPos(1);
    event->save();
    // Has to come before build(), because the title menu decides while it is being made whether to
    // reopen a bundle.
    ProfileSettings::sharedInstance()->setMenuSettings(5, 2);
    MainMenuLayer* menu = build();
    auto* layer = dynamic_cast<EventClassLayer*>(menu->eventClassLayer());
    ASSERT_NE(layer, nullptr);
    EventClassSelectionLayer* selection = layer->selectionLayer();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->bundle(), events(1));
    // There is no wait after build(), so these are the first positions. The class cards are
    // already in their hidden places and the selection's Start in its final one, which means that
    // no slide is played.
    EXPECT_EQ(layer->card(0)->position(), layer->slide().moveOf(layer->card(0))->hidden);
    EXPECT_EQ(selection->startButton()->position(),
              selection->slide().moveOf(selection->startButton())->shown);
    EXPECT_NE(childShowing(selection->cards()[0].get(), "large_gold_trophy.png"), nullptr);
    // The first place on list[0] opens the next event as the bundle is entered, and the event just
    // opened becomes the selection.
    EXPECT_FALSE(list[1]->isLocked());
    EXPECT_EQ(selection->selectedEvent(), list[1].get());
}
