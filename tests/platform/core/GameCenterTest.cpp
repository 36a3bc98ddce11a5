/*
 * Runs a score and achievement service against real plist files in a temporary folder. The fixture
 * writes a catalogue and builds the service on it. Completions run when the main queue is drained,
 * so a test makes its calls, drains, and only then checks. Destroying the service and building
 * another on the same files plays a restart and shows what was really saved. The last test kills a
 * writing process to see that the state file stays whole.
 */
#include "platform/core/GameCenter.h"
#include "KilledWriter.h"
#include "TempDir.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PlistFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::GameCenter;
using platform::PropertyValue;

// A service on files of its own: a catalogue of one lap board, one total and two achievements.
class GameCenterTest : public ::testing::Test {
protected:
    // A failed write here is fatal, so a test body never runs against a missing catalogue.
    void SetUp() override {
        PropertyValue::Array boards{
            PropertyValue::Dictionary{{"identifier", "lap"}, {"title", "Lap"}, {"order", "ascending"}},
            PropertyValue::Dictionary{{"identifier", "kills"}, {"title", "Kills"}, {"order", "descending"}}};
        PropertyValue::Array achievements{
            PropertyValue::Dictionary{{"identifier", "a"}, {"title", "First"}},
            PropertyValue::Dictionary{{"identifier", "b"}, {"title", "Second"}}};
        ASSERT_TRUE(platform::PlistFile::write(dir.path("catalogue.plist"),
                                               {{"leaderboards", boards}, {"achievements", achievements}},
                                               nullptr));
        changes = platform::NotificationCenter::defaultCenter().observe(
            GameCenter::kAuthenticationDidChangeNotification,
            [this](const platform::Notification&) { ++changed; });
    }
    // The environment belongs to the whole process, so the variable must not reach the next test.
    // Draining here runs what is left on the shared queue while the fixture's members still exist.
    void TearDown() override {
        unsetenv("WAKELOOP_GAMECENTER");
        drain();
    }
    // A fresh start on the same files.
    GameCenter& open(const std::string& catalogue = "catalogue.plist") {
        // The old service is destroyed before the new one reads the files, so the two never
        // overlap. References returned by an earlier call dangle from here on.
        center.reset();
        center = std::make_unique<GameCenter>(dir.path("gamecenter.plist"), dir.path(catalogue));
        return *center;
    }
    // Three passes, so that work posted by a task of one pass can still run in a later one.
    static void drain() {
        for (int i = 0; i < 3; ++i)
            platform::DispatchQueue::main().drain();
    }
    GameCenter& signedIn() {
        open().authenticate({});
        drain();
        return *center;
    }
    // The error of one call, after its completion ran.
    template <class Call>
    std::string errorOf(Call call) {
        // The text stays if the completion never runs, so a caller that expects success, an empty
        // error, fails then too.
        std::string error = "no answer";
        call([&](const std::string& e) { error = e; });
        drain();
        return error;
    }

    // Declared first and so destroyed last: the service goes away while its folder still exists.
    TempDir dir;
    std::unique_ptr<GameCenter> center;
    platform::NotificationCenter::Subscription changes;
    int changed = 0;
};

TEST_F(GameCenterTest, SigningInSucceedsUnlessTheEnvironmentSaysFailOrCancel) {
    // The empty value stands for a variable that is set but asks for nothing special.
    const std::pair<const char*, bool> cases[] = {{"", true}, {"fail", false}, {"cancel", false}};
    for (const auto& [mode, succeeds] : cases) {
        setenv("WAKELOOP_GAMECENTER", mode, 1);
        // The fixture outlives the cases of the loop, so the count starts again for each of them.
        changed = 0;
        GameCenter& service = open();
        std::string error = "no answer";
        service.authenticate([&](const std::string& e) { error = e; });
        EXPECT_EQ(error, "no answer") << "never answered inside the call";
        drain();
        EXPECT_EQ(service.isAuthenticated(), succeeds) << mode;
        EXPECT_EQ(error.empty(), succeeds) << mode;
        EXPECT_EQ(changed, succeeds ? 1 : 0) << mode;
        EXPECT_EQ(service.alias().empty(), !succeeds) << mode;
    }
    center->signOut();
    EXPECT_FALSE(center->isAuthenticated());
}

TEST_F(GameCenterTest, EachBoardKeepsItsBestScoreAcrossARestart) {
    GameCenter& service = signedIn();
    // On the ascending board 6328 replaces 6400, and the later 7000 must not replace 6328.
    for (std::int64_t lap : {6400, 6328, 7000})
        service.reportScore("lap", lap, lap, {});
    for (std::int64_t kills : {3, 9, 4})
        service.reportScore("kills", kills, kills, {});
    drain();
    // Reports are listed whether or not they were a best: three laps and three totals.
    EXPECT_EQ(service.scoreReports().size(), 6u);
    EXPECT_NE(errorOf([&](auto done) { service.reportScore("grp.Nothing", 1, 1, done); }), "");

    // This destroys the object that `service` refers to; from here only `center` may be used.
    open();
    EXPECT_EQ(center->bestScore("lap"), 6328) << "lowest lap";
    EXPECT_EQ(center->bestScore("kills"), 9) << "highest total";
    EXPECT_FALSE(center->isAuthenticated()) << "a restart starts signed out";
    // A lap of 1 would beat 6328, so the unchanged best below shows that a signed-out report is
    // refused and not merely answered with an error.
    EXPECT_NE(errorOf([&](auto done) { center->reportScore("lap", 1, 1, done); }), "") << "signed out";
    EXPECT_EQ(center->bestScore("lap"), 6328);
}

TEST_F(GameCenterTest, AchievementsKeepTheirHighestPercentAndBannerOnceWhenCompleted) {
    GameCenter& service = signedIn();
    std::vector<std::string> banners;
    service.setBannerHandler([&](const std::string& title) { banners.push_back(title); });
    // The first 100 completes "a" and raises its banner. The second 100 must not raise another,
    // and 20 must not lower what was reached. "b" stops at 50 and gets no banner.
    service.reportAchievement("a", 100, true, {});
    service.reportAchievement("a", 100, true, {});
    service.reportAchievement("a", 20, true, {});
    service.reportAchievement("b", 50, true, {});
    drain();
    EXPECT_EQ(banners, std::vector<std::string>{"First"});
    EXPECT_NE(errorOf([&](auto done) { service.reportAchievement("zzz", 100, true, done); }), "");
    // NaN compares false with every number, so it has to be refused although it is neither below 0
    // nor above 100.
    EXPECT_NE(errorOf([&](auto done) { service.reportAchievement("b", std::nan(""), true, done); }), "");

    std::vector<GameCenter::Achievement> loaded;
    service.loadAchievements([&](const auto& achievements, const std::string&) { loaded = achievements; });
    drain();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded[0].completed());
    EXPECT_EQ(loaded[1].percentComplete, 50);

    open();
    // Read before signing in: the saved progress comes from the file, not from the session.
    EXPECT_EQ(center->state().achievements.at("a"), 100);
    center->authenticate({});
    drain();
    EXPECT_EQ(errorOf([&](auto done) { center->resetAchievements(done); }), "");
    EXPECT_TRUE(center->state().achievements.empty());
}

TEST_F(GameCenterTest, ADamagedStateFileIsMovedAsideAndTheServiceStartsEmpty) {
    const std::string path = dir.path("gamecenter.plist");
    // Each entry is a readable plist that breaks one rule of the state: a missing key, 101 where
    // 100 is the most, and text where a number belongs.
    const std::pair<const char*, PropertyValue::Dictionary> damaged[] = {
        {"no scores", {{"achievements", PropertyValue::Dictionary{}}}},
        {"percent above 100",
         {{"scores", PropertyValue::Dictionary{}},
          {"achievements", PropertyValue::Dictionary{{"a", 101.0}}}}},
        {"score as text",
         {{"scores", PropertyValue::Dictionary{{"lap", "fast"}}},
          {"achievements", PropertyValue::Dictionary{}}}},
    };
    for (const auto& [what, content] : damaged) {
        ASSERT_TRUE(platform::PlistFile::write(path, content, nullptr));
        // The file is judged while the service is built, so the empty state and the moved file can
        // be checked without any further call.
        GameCenter& service = open();
        EXPECT_TRUE(service.state().scores.empty()) << what;
        EXPECT_FALSE(std::filesystem::exists(path)) << what << ": moved aside";
        service.authenticate({});
        drain();
        service.reportScore("lap", 5, 5, {});
        drain();
        EXPECT_EQ(open().bestScore("lap"), 5) << what << ": the new state is written";
        std::filesystem::remove(path);
    }
    // Unlike the cases above, this content does not even parse as a plist.
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("not a plist")));
    open();
    EXPECT_TRUE(center->state().scores.empty());
    bool kept = false;
    // The dot that ends the prefix leaves out the state file itself and matches only names that
    // add something to it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
        kept |= entry.path().filename().string().starts_with("gamecenter.plist.");
    EXPECT_TRUE(kept) << "the damaged file is kept for inspection";
}

TEST_F(GameCenterTest, WithoutACatalogueThereAreNoBoardsAndSigningInStillWorks) {
    GameCenter& service = open("missing.plist");
    EXPECT_TRUE(service.catalogue().leaderboards.empty());
    EXPECT_TRUE(service.catalogue().achievements.empty());
    service.authenticate({});
    drain();
    EXPECT_TRUE(service.isAuthenticated());
    // The service is signed in here, so the refusal comes from the board being unknown.
    EXPECT_NE(errorOf([&](auto done) { service.reportScore("lap", 1, 1, done); }), "");
}

// A writer killed at any moment leaves the previous state or a whole new one, never a torn mix, and at most
// a temporary that the next start removes.
// Forks: in a process of its own, where no other test's thread can hold a lock at the fork.
class GameCenterOwnProcess : public GameCenterTest {};

TEST_F(GameCenterOwnProcess, AWriterKilledMidWriteLeavesAWholeFile) {
    OWN_PROCESS();
    // Puts a whole file in place before the first kill, and sets the lowest total that any round
    // may find.
    signedIn().reportScore("kills", 1, 1, {});
    drain();
    const std::string path = dir.path("gamecenter.plist");
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(killWriterMidWrite(path, round * 1000,
                                                   [&] {
                                                       // Has no end of its own; the kill ends it. Starting
                                                       // at 2, each total beats the one before, so each
                                                       // report changes the state to be saved.
                                                       for (std::int64_t kills = 2;; ++kills) {
                                                           center->reportScore("kills", kills, kills, {});
                                                           platform::DispatchQueue::main().drain();
                                                       }
                                                   }))
            << "round " << round;
        PropertyValue::Dictionary content;
        std::string error;
        std::string bytes;
        // The bytes are read and parsed directly. A service opened on a damaged file would move it
        // aside and start empty, which would hide a torn write.
        ASSERT_TRUE(platform::AtomicFile::read(path, bytes));
        const auto parsed = platform::PlistFile::parse(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
        ASSERT_TRUE(parsed) << error;
        const auto state = GameCenter::parseState(*parsed, &error);
        ASSERT_TRUE(state) << error;
        EXPECT_GE(state->scores.at("kills"), 1);
        // The next start takes away what the killed writer left.
        { const GameCenter next(path, dir.path("catalogue.plist")); }
        EXPECT_EQ(temporariesOf(path), std::vector<std::string>{}) << "round " << round;
    }
}

} // namespace
