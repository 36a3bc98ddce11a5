// The conversations' done-flags: the key table both ways, the flags of a new profile, the debug menu's
// unlocks, the archive (every flag back as it was; a missing or mistyped key reads NO) and the flags kept
// through the save data's save, end and load.
#include "story/StoryCoordinator.h"

#include "StoryTestSupport.h"
#include "app/settings/GlobalSettings.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "story/ConversationWindow.h"
#include "story/StoryCoders.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// The key of every id, as the story names them.
// clang-format off
constexpr std::array<const char*, 53> kKeys{
    /*  0 */ "C_NEWSPAPER",              "C_FIRST_CONVO",            "C_AFTER_EXPLO",
    /*  3 */ "C_SERGENT_TALK_1",         "C_SERGENT_TALK_BREAK",     "C_SERGENT_TALK_DOWNFORCE",
    /*  6 */ "C_SERGENT_TALK_AIRJUMP",   "C_AFTER_FIRST_LICENSE",    "",
    /*  9 */ "",                         "C_AFTER_INTRO_RACE",       "C_IN_SHOP",
    /* 12 */ "C_AFTER_SHOP",             "C_IN_HOME",                "C_IN_TRAINING",
    /* 15 */ "C_IN_LEAGUE",              "C_IN_LEAGUE_2",            "C_IN_GARAGE",
    /* 18 */ "C_IN_CAMPAIGN",            "C_AFTER_FIRST_RACE",       "C_SHOP_USE_TOOLS",
    /* 21 */ "C_NEWSPAPER2",             "C_NEWSPAPER3",             "C_NEWSPAPER4",
    /* 24 */ "C_NEWSPAPER5",             "C_NEWSPAPER6",             "C_VORDAK_INTRO",
    /* 27 */ "C_VORDAK_INTRO2",          "C_VORDAK_LOSE",            "C_VORDAK_WIN",
    /* 30 */ "C_TILLUX_INTRO",           "C_TILLUX_INTRO2",          "C_TILLUX_INTRO3",
    /* 33 */ "C_TILLUX_WIN",             "C_OSKEVAR_LOSE",           "C_OSKEVAR_INTRO",
    /* 36 */ "C_OSKEVAR_INTRO2",         "C_OSKEVAR_INTRO3",         "C_OSKEVAR_WIN",
    /* 39 */ "C_TILLUX_LOSE",            "C_SERGENT_TALK_ACTIVE",    "C_SERGENT_TALK_AIRJUMPA",
    /* 42 */ "C_SERGENT_CLASS_S",        "C_FRIEND_CLASS_S",         "C_VORDAK_CLASS_S",
    /* 45 */ "C_BLUMEZ_INTRO",           "C_BLUMEZ_INTRO2",          "C_BLUMEZ_INTRO3",
    /* 48 */ "C_NEWSPAPER7",             "C_TILLUX_INTRO4",          "C_OSKEVAR_INTRO4",
    /* 51 */ "C_BLUMEZ_WIN",             "C_BLUMEZ_LOSE",
};
// clang-format on

// A stored record of a few flags only, some of another kind, written under the coordinator's class name.
class FewFlags : public Ref {
public:
    // Five entries probe the reader: a true flag for id 1, a stored false for id 17, an integer
    // and a string under the keys of ids 2 and 0, and a key outside the table. Only id 1 may come
    // back raised.
    void encodeWithCoder(platform::KeyedArchiver& coder) const {
        coder.encodeBool("C_FIRST_CONVO", true);
        coder.encodeBool("C_IN_GARAGE", false);
        // The integer 1 and the string YES would both pass for true in a lenient reader, so they
        // show that the stored kind counts and not just the value.
        coder.encodeInt("C_AFTER_EXPLO", 1);
        coder.encodeString("C_NEWSPAPER", "YES");
        coder.encodeBool("C_NOT_A_CONVERSATION", true);
    }
};

class StoryCoordinatorTest : public ::testing::Test {
protected:
    // The defaults are emptied before profile 0 is selected, so each test starts without a stored
    // save. The coders and the record factory are registered here because the save and load tests
    // reach the coordinator through the data manager.
    void SetUp() override {
        clearDefaults();
        GlobalSettings::sharedInstance()->changeProfile(0);
        registerCareerCoders();
        registerStoryCoders();
        GlobalDataManager::setStoryRecordFactory(&StoryCoordinator::create);
    }
    // The manager goes before its factory is withdrawn. The menu settings live in a shared
    // instance that the unlock test changes, so they are reset for whichever test runs next.
    void TearDown() override {
        GlobalDataManager::destroy();
        GlobalDataManager::setStoryRecordFactory(nullptr);
        ProfileSettings::sharedInstance()->resetMenuSettings();
        clearDefaults();
    }
    // A coordinator of its own, apart from the one that current() returns, so its flags start
    // unset whatever the data manager holds.
    static RefPtr<StoryCoordinator> fresh() {
        auto story = RefPtr<StoryCoordinator>::make();
        EXPECT_TRUE(story->init());
        return story;
    }
    // Takes any Ref, so a FewFlags can go in while a StoryCoordinator is asked for on the way out.
    // The result is null when archiving fails, so callers assert on it before use.
    static RefPtr<StoryCoordinator> roundTrip(Ref* object) {
        const auto bytes = platform::KeyedArchiver::archive(platform::PropertyValue(object));
        EXPECT_TRUE(bytes);
        return bytes ? platform::KeyedUnarchiver::unarchiveObject<StoryCoordinator>(*bytes) : nullptr;
    }

    // As a fixture member the pool outlives TearDown, so objects autoreleased during the teardown
    // still have a pool to land in.
    AutoreleasePool _pool;
};

} // namespace

TEST_F(StoryCoordinatorTest, EveryIdHasItsKeyBothWays) {
    for (int id = 0; id <= 52; ++id) {
        EXPECT_EQ(ConversationWindow::keyForConvo(id), kKeys[std::size_t(id)]) << id;
        // Ids 8 and 9 both have the empty key, which cannot lead back to either of them: it reads
        // as 52.
        if (id != 8 && id != 9) {
            EXPECT_EQ(ConversationWindow::convoForKey(kKeys[std::size_t(id)]), id) << kKeys[std::size_t(id)];
        }
    }
    // Outside the table: the empty key, which reads back as the last id like any unknown key.
    for (int id : {53, -1, 1000, -53})
        EXPECT_EQ(ConversationWindow::keyForConvo(id), "") << id;
    // Matching is exact, so a different case or a trailing space makes a key unknown. A result of
    // 52 is therefore ambiguous: it is the true id of C_BLUMEZ_LOSE and also the answer for every
    // unknown key here.
    for (const char* key : {"", "C_BLUMEZ_LOSE", "C_NOT_A_CONVERSATION", "c_in_garage", "C_IN_GARAGE "})
        EXPECT_EQ(ConversationWindow::convoForKey(key), 52) << key;
    EXPECT_EQ(ConversationWindow::convoForKey("C_IN_GARAGE"), 17);
}

// The 53 ids need only 52 flags: 51 have one each, while 8, 9 and ids outside the table share the
// last.
TEST_F(StoryCoordinatorTest, ANewProfileHasPlayedNothingAndTheSharedFlagIsShared) {
    const RefPtr<StoryCoordinator> story = fresh();
    EXPECT_EQ(story->flags().size(), 52u);
    for (int id = -1; id <= 53; ++id)
        EXPECT_FALSE(story->hasDoneConvo(id)) << id;
    story->setConvoDone(8);
    for (int id : {8, 9, 53, -1})
        EXPECT_TRUE(story->hasDoneConvo(id)) << id;
    EXPECT_FALSE(story->hasDoneConvo(7));
    EXPECT_FALSE(story->hasDoneConvo(52));
}

TEST_F(StoryCoordinatorTest, UnlockingRaisesFlagsBelowTheIdAndTheResetsGoBackToTheTitleMenu) {
    const RefPtr<StoryCoordinator> story = fresh();
    // Raised ahead of the unlock and above its limit, to show that unlocking up to 21 leaves later
    // flags as they were.
    story->setConvoDone(30);
    // The limit is exclusive: 20 is raised and 21 is not. The shared flag of 8 and 9 stays down
    // too, although both ids lie below 21; the call with 53 raises it.
    story->unlockUntilConvo(21);
    for (int id = 0; id <= 52; ++id)
        EXPECT_EQ(story->hasDoneConvo(id), (id <= 7 || (id >= 10 && id <= 20) || id == 30)) << id;
    story->unlockUntilConvo(53);
    for (int id = 0; id <= 52; ++id)
        EXPECT_TRUE(story->hasDoneConvo(id)) << id;

    ProfileSettings* settings = ProfileSettings::sharedInstance();
    // Values other than the expected 1 and 0, so the checks below fail if resetAll leaves the menu
    // alone.
    settings->setMenuSettings(5, 3);
    story->resetAll();
    for (int id = 0; id <= 52; ++id)
        EXPECT_FALSE(story->hasDoneConvo(id)) << id;
    EXPECT_EQ(settings->currentMenuSettings().careerMenuMode, 1);
    EXPECT_EQ(settings->currentMenuSettings().sectionToLoad, 0);
    // Moved away again, since resetAll has already left 1 and 0 and unlockAll would otherwise pass
    // without touching the menu.
    settings->setMenuSettings(2, 4);
    story->unlockAll();
    for (int id = 0; id <= 52; ++id)
        EXPECT_TRUE(story->hasDoneConvo(id)) << id;
    EXPECT_EQ(settings->currentMenuSettings().careerMenuMode, 1);
    EXPECT_EQ(settings->currentMenuSettings().sectionToLoad, 0);
}

TEST_F(StoryCoordinatorTest, TheArchiveKeepsEveryFlagAndReadsWhatIsMissingOrMistypedAsNo) {
    const RefPtr<StoryCoordinator> story = fresh();
    // Both ends of the table, one id in the middle, and 8 for the shared flag, which the
    // comparison from -1 to 53 then also sees through 9 and the ids outside the table.
    for (int id : {0, 1, 8, 17, 52})
        story->setConvoDone(id);
    const RefPtr<StoryCoordinator> back = roundTrip(story.get());
    ASSERT_TRUE(back);
    for (int id = -1; id <= 53; ++id)
        EXPECT_EQ(back->hasDoneConvo(id), story->hasDoneConvo(id)) << id;

    // An older or damaged record: only the table's keys, and only booleans, count.
    platform::CoderRegistry::add(
        StoryCoordinator::kCodingClassName, typeid(FewFlags),
        [](const Ref& object, platform::KeyedArchiver& coder) {
            // The cast holds because this encoder is registered for the type FewFlags.
            static_cast<const FewFlags&>(object).encodeWithCoder(coder);
        },
        [](platform::KeyedUnarchiver& coder) -> RefPtr<Ref> {
            // Decoding goes through the coordinator's own reader, so the odd record meets the same
            // code as a real save.
            return StoryCoordinator::initWithCoder(coder);
        });
    const RefPtr<StoryCoordinator> few = roundTrip(RefPtr<FewFlags>::make().get());
    // Puts the real coders back under the class name that FewFlags borrowed. It comes before the
    // assertion, which would leave the test early and keep the borrowed ones registered.
    registerStoryCoders();
    ASSERT_TRUE(few);
    EXPECT_EQ(few->flags().size(), 52u);
    for (int id = 0; id <= 52; ++id)
        EXPECT_EQ(few->hasDoneConvo(id), id == 1) << id;
}

// The flags go with the profile's save and come back with its load; a profile saved without any story
// record loads a new one.
TEST_F(StoryCoordinatorTest, FlagsSurviveTheSaveAndTheNextLoad) {
    StoryCoordinator* story = StoryCoordinator::current();
    ASSERT_TRUE(story);
    story->setConvoDone(3);
    story->setConvoDone(45);
    ASSERT_TRUE(GlobalDataManager::sharedInstance()->saveStoryData());
    // Dropping the manager after the save makes the next current() load from the store, so the
    // flags checked below cannot simply be left over in memory. The pointer is fetched anew for
    // the same reason.
    GlobalDataManager::destroy();
    story = StoryCoordinator::current();
    ASSERT_TRUE(story);
    for (int id = 0; id <= 52; ++id)
        EXPECT_EQ(story->hasDoneConvo(id), id == 3 || id == 45) << id;

    // With the store emptied and the manager destroyed, flag 3 survives in neither place, and
    // current() must still return a record.
    clearDefaults();
    GlobalDataManager::destroy();
    story = StoryCoordinator::current();
    ASSERT_TRUE(story);
    EXPECT_FALSE(story->hasDoneConvo(3));
}
