/*
 * Checks when an update announcement becomes a prompt, what the Update button does, and when the
 * kit's cache folder is wiped. An announcement is a dictionary that updateAlert either turns into
 * an alert or turns down; promptIfUpdateExists hands the alert to a presenter, whose callback
 * brings back the button clicked. The skipped version, the presenter and the distribution method
 * are static and outlive a test, so tests put back what could disturb others.
 */
#include "betatest/BKAppUpdater.h"
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKSDKUpgradeManager.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::PropertyValue;

namespace {

// Stands in for the screen. It keeps the click callback instead of calling it, so a test can look
// at the state while the alert is still up and then answer.
struct FakePresenter : BKUpdatePresenter {
    std::vector<BKUpdateAlert> shown;
    std::vector<std::string> opened;
    std::function<void(int)> answer;
    void present(const BKUpdateAlert& alert, std::function<void(int)> clicked) override {
        shown.push_back(alert);
        answer = std::move(clicked);
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
};

// Complete as it stands; the cases damage or extend a copy of it, one key at a time.
PropertyValue::Dictionary announcement(const char* version = "2.1") {
    return {{"version", version},
            {"title", "Wakeloop"},
            {"release_notes", "Faster boats"},
            {"plist_url", "https://beta.example/2.1/manifest.plist"},
            {"release_date", "2026-12-01"}};
}

} // namespace

TEST(BKAppUpdater, ShowsOnlyWholeAnnouncementsThatAreDue) {
    // Stays in force after this test, but the other announcements are for 2.1 and are not
    // affected.
    BKAppUpdater::skipVersion("1.9");
    struct Case {
        const char* what;
        PropertyValue::Dictionary info;
        // The number of buttons on the alert, or nothing when no alert is to be made.
        std::optional<std::size_t> buttons;
    };
    auto withDate = announcement();
    withDate["release_date"] = "";
    auto skipped = announcement("1.9");
    auto skippedForced = announcement("1.9");
    skippedForced["force_upgrade"] = true;
    auto badForce = announcement();
    badForce["force_upgrade"] = "yes";
    const std::vector<Case> cases = {
        {"a whole announcement", announcement(), 3},
        {"an empty release date", withDate, std::nullopt},
        {"the skipped version", skipped, std::nullopt},
        {"the skipped version, forced: Update only", skippedForced, 1},
        {"force_upgrade not a number", badForce, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto alert = BKAppUpdater::updateAlert(c.info);
        EXPECT_EQ(alert ? std::optional<std::size_t>(alert->buttons.size()) : std::nullopt, c.buttons)
            << c.what;
    }
    BKApplicationInformation::_testSetDistributionMethod("encrypted");
    EXPECT_FALSE(BKAppUpdater::updateAlert(announcement())) << "a store build never prompts";
    // Gives the build its own distribution method back for the tests that follow.
    BKApplicationInformation::_testSetDistributionMethod(std::nullopt);
}

TEST(BKAppUpdater, UpdateLogsTheAddressAndOpensNothing) {
    auto presenter = std::make_shared<FakePresenter>();
    BKAppUpdater::setPresenter(presenter);
    BKLogManager::sharedManager().setLogToSTDERR(false);
    BKLogManager::sharedManager().setLogToConsole(false);
    // The session id names the log file read further down, updater.ulog.
    BKLogManager::sharedManager().setCurrentSessionID(std::string("updater"));
    BKAppUpdater::promptIfUpdateExists(announcement());
    // The prompt is shown from the main queue, so it does not appear until that queue is drained.
    platform::DispatchQueue::main().drain();
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].title, "Wakeloop 2.1\nNow Available");
    EXPECT_TRUE(BKAppUpdater::alertOnScreen());
    EXPECT_FALSE(BKAppUpdater::updateAlert(announcement())) << "one prompt at a time";
    // Button 0 is Update. It closes the alert and marks the update as running, but the address
    // goes to the log and not to openURL.
    presenter->answer(0);
    EXPECT_FALSE(BKAppUpdater::alertOnScreen());
    EXPECT_TRUE(BKAppUpdater::isUpdating());
    EXPECT_TRUE(presenter->opened.empty());
    // Log lines are written in the background; reading the file earlier could miss them.
    BKLogManager::sharedManager().waitUntilIdle();
    std::string log;
    platform::AtomicFile::read(bk_sdk_cache_folder() + "/logs/updater.ulog", log);
    EXPECT_NE(log.find("https://beta.example/2.1/manifest.plist"), std::string::npos);
    BKAppUpdater::setPresenter(nullptr);
}

TEST(BKSDKUpgradeManager, WipesTheFolderOnceAtVersionThirteen) {
    TempDir dir;
    const std::string folder = dir.path("betakit");
    std::filesystem::create_directories(folder + "/logs");
    std::ofstream(folder + "/logs/old.ulog") << "old";
    BKSDKUpgradeManager upgrade(folder);
    // With no version file the whole folder goes, and 13 is recorded so that the next start leaves
    // it alone.
    upgrade.upgradeSDKIfNecessary();
    EXPECT_FALSE(std::filesystem::exists(folder + "/logs")) << "absent: wiped";
    EXPECT_EQ(upgrade._getCurrentSDKUpgradeVersion(), 13);
    // Made after the first wipe, this file shows whether a later run wipes again.
    std::ofstream(folder + "/kept") << "kept";
    upgrade.upgradeSDKIfNecessary();
    EXPECT_TRUE(std::filesystem::exists(folder + "/kept")) << "13: untouched";
    // A version file of another shape counts as none: one more wipe.
    platform::AtomicFile::write(folder + "/" + BKSDKUpgradeManager::kVersionFileName,
                                std::string("\x93\x01\x02\x03"));
    upgrade.upgradeSDKIfNecessary();
    EXPECT_FALSE(std::filesystem::exists(folder + "/kept"));
    // The number is written anew after the wipe, so an unusable version file costs one wipe and
    // not one at every start.
    EXPECT_EQ(upgrade._getCurrentSDKUpgradeVersion(), 13);
}
