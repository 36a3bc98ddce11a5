#include "menus/front/ProfileLayer.h"

#include "app/shell/AppDelegate.h"
#include "career/GameSettings.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItem.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/front/ProfileBox.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "race/actors/Hero.h"

#include "support/ScreenBox.h"

#include <gtest/gtest.h>

namespace {

using platform::Defaults;

// The profile screen over the story's host, on a new profile 0.
class ProfileLayerTest : public MainMenuTest {
protected:
    void TearDown() override {
        if (_layer)
            _layer->removeFromParentAndCleanup(true);
        _layer = nullptr;
        CloudUserDefaults::flushiCloud();
        // Back on profile 0's career, as the count found it.
        GlobalSettings::sharedInstance()->changeProfile(0);
        AppDelegate::reconstructDatas();
        makeIntroRecord();
        MainMenuTest::TearDown();
    }
    ProfileLayer* open() {
        if (_layer)
            _layer->removeFromParentAndCleanup(true);
        _layer = RefPtr<ProfileLayer>::make();
        EXPECT_TRUE(_layer->init());
        _host->addChild(_layer.get());
        return _layer.get();
    }
    ProfileBox* box(int slot) const { return _layer->boxForProfile(slot); }
    // Types `name` into the field and presses Return.
    void enterName(const std::string& name) {
        WKLTextField* field = _layer->textFieldNode();
        field->becomeFirstResponder();
        field->insertText(name);
        _layer->textFieldShouldReturn(field);
    }
    static std::vector<std::string> keysStartingWith(std::string_view prefix) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : Defaults::standard().snapshot())
            if (key.starts_with(prefix))
                keys.push_back(key);
        return keys;
    }
    static std::string shown(const VLLabelBMFont* label) { return label ? label->string() : "(none)"; }

    RefPtr<ProfileLayer> _layer;
};

TEST_F(ProfileLayerTest, TheFieldTakesNamesOfAtMostFifteenUnitsThatTheFontDraws) {
    WKLTextField* field = open()->textFieldNode();
    field->becomeFirstResponder();
    struct Case {
        const char* typed;
        bool taken;
        const char* why;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMN", true, "fourteen"},
        {"OP", false, "a paste past the limit is refused whole"},
        {"O", true, "the fifteenth"},
        {"P", false, "a sixteenth"},
    };
    // A refused name says why on the status line, until the next change.
    const std::string status = shown(_layer->statusLabel());
    for (const Case& c : cases) {
        EXPECT_EQ(field->insertText(c.typed), c.taken) << c.why;
        EXPECT_EQ(shown(_layer->statusLabel()), c.taken ? status : ProfileLayer::kNameTooLong) << c.why;
    }
    EXPECT_EQ(field->text(), "ABCDEFGHIJKLMNO");
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(shown(_layer->statusLabel()), status);
    EXPECT_FALSE(field->insertText("Zo\xC3\xAB")) << "the font has no e with a diaeresis";
    EXPECT_EQ(shown(_layer->statusLabel()), ProfileLayer::kNameNotDrawable);
    EXPECT_FALSE(field->insertText("\xFF")) << "not UTF-8";
    EXPECT_EQ(shown(_layer->statusLabel()), ProfileLayer::kNameNotDrawable);
    EXPECT_EQ(field->text(), "ABCDEFGHIJKLMN");

    // A character past U+FFFF is two units: the limit is counted as UTF-16 counts, never by bytes or
    // characters, and a long name is cut between characters.
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_TRUE(ProfileLayer::nameFits("ABCDEFGHIJKLM", 13, 0, emoji));
    EXPECT_FALSE(ProfileLayer::nameFits("ABCDEFGHIJKLMN", 14, 0, emoji));
    EXPECT_TRUE(ProfileLayer::nameFits("ABCDEFGHIJKLMNO", 14, 1, "\xC3\xA9"));
    EXPECT_EQ(WKLTextField::prefixOfUnits("ABCDEFGHIJKLMN" + emoji, 15), "ABCDEFGHIJKLMN");
}

TEST_F(ProfileLayerTest, ANameIsStoredTrimmedAndABlankOneIsIgnored) {
    open();
    enterName("   ");
    EXPECT_EQ(ProfileBox::profileName(0), "player1");
    EXPECT_EQ(ProfileLayer::trimmedName("\t Ann Lee\r\n "), "Ann Lee");
    enterName("  Ann  ");
    EXPECT_EQ(ProfileBox::profileName(0), "Ann");
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->name(), "Ann");
    EXPECT_EQ(shown(box(0)->nameLabel()), "1.  Ann");
    EXPECT_EQ(shown(_layer->greetingLabel()), "Welcome Ann!");
    EXPECT_EQ(_layer->textFieldNode()->text(), "") << "Return clears the field";
}

TEST_F(ProfileLayerTest, ANameInAFreeSlotCreatesItsProfileAndSwitchesToIt) {
    open();
    EXPECT_EQ(shown(box(2)->nameLabel()), "--");
    EXPECT_EQ(box(2)->menu(), nullptr) << "a free slot has no buttons";
    _layer->selectBox(box(2));
    EXPECT_EQ(GlobalSettings::sharedInstance()->currentProfile(), 0) << "selecting a free slot loads nothing";
    EXPECT_EQ(shown(_layer->statusLabel()), "Create New Profile");
    EXPECT_TRUE(_layer->textFieldNode()->isEditing());
    enterName("Nadia");
    EXPECT_EQ(GlobalSettings::sharedInstance()->currentProfile(), 2);
    EXPECT_EQ(shown(box(2)->nameLabel()), "3.  Nadia");
    EXPECT_NE(box(2)->menu(), nullptr);
    EXPECT_EQ(shown(_layer->statusLabel()), "Change Profile Name");
    EXPECT_EQ(Defaults::standard().stringForKey("?33!iCloudname"), "Nadia");

    // Renaming another slot than the current one changes nothing.
    EXPECT_FALSE(box(0)->changeProfileName("Other"));
    EXPECT_EQ(ProfileBox::profileName(0), "player1");
}

TEST_F(ProfileLayerTest, TheNameShrinksWithItsLengthAndTheProgressIsRounded) {
    for (const auto& [units, scale] :
         {std::pair{10u, 0.95f}, {11u, 0.85f}, {12u, 0.8f}, {13u, 0.8f}, {14u, 0.71f}, {15u, 0.68f}})
        EXPECT_FLOAT_EQ(ProfileBox::nameScale(units), scale) << units;
    Defaults::standard().set("?22!iCloudprog", 37.6f);
    Defaults::standard().set("?22!iCloudname", "ABCDEFGHIJKLMNOPQ");
    Defaults::standard().set("?33!iCloudprog", "lots");
    open();
    EXPECT_EQ(shown(box(1)->progressLabel()), "38%");
    EXPECT_EQ(shown(box(1)->nameLabel()), "2.  ABCDEFGHIJKLMNO") << "a stored name too long is cut";
    EXPECT_LE(box(1)->nameLabel()->scale(), 0.68f)
        << "at most the scale of its length; smaller where our font needs";
    EXPECT_EQ(ProfileBox::storedProgress(2), 0.0f);
}

// Our font is wider than the one the box's scales were made for: a long name would run into the progress,
// and a long greeting into the status beside it, on the phone's and the tablet's screens alike.
TEST_F(ProfileLayerTest, ALongNameKeepsClearOfTheProgressAndTheGreetingOfTheStatus) {
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        useStoryDevice(device);
        ASSERT_TRUE(LoadingScreenLayer::preloadSheets());
        for (const char* name : {"Ann", "Alexandra", "Maximilian", "Christophersson", "WWWWWWWWWWWWWWW"}) {
            SCOPED_TRACE(std::string(name) +
                         (device == platform::DeviceProfile::Kind::Tablet ? " tablet" : ""));
            open();
            enterName(name);
            ASSERT_EQ(ProfileBox::profileName(0), name);
            const VLLabelBMFont* label = box(0)->nameLabel();
            EXPECT_LE(screenBoxOf(*label).maxX(), screenBoxOf(*box(0)->progressLabel()).minX());
            EXPECT_LE(label->scale(), ProfileBox::nameScale(std::string(name).size()));
            EXPECT_LE(screenBoxOf(*_layer->greetingLabel()).maxX(),
                      screenBoxOf(*_layer->statusLabel()).minX());
        }
        // A short name keeps the box's own scale and the greeting its full size.
        enterName("Ann");
        EXPECT_FLOAT_EQ(box(0)->nameLabel()->scale(), ProfileBox::nameScale(3));
        EXPECT_FLOAT_EQ(_layer->greetingLabel()->scale(), 1);
    }
}

TEST_F(ProfileLayerTest, TheCloudQuestionsWarnWhenACopyWouldLoseProgress) {
    Defaults::standard().set("?22!iCloudname", "Ann");
    Defaults::standard().set("?22!iCloudprog", 40.0f);
    platform::CloudStore::defaultStore().set("?22!iCloudprog", 60.0f);
    open();
    box(1)->askDownload();
    ASSERT_NE(_layer->window(), nullptr);
    EXPECT_TRUE(_layer->isModal());
    EXPECT_EQ(_layer->window()->text().rfind("Download from iCloud", 0), 0u) << _layer->window()->text();
    EXPECT_NE(_layer->window()->text().find("60% bronze trophies\nover a local file with 40%"),
              std::string::npos);
    _layer->window()->removeFromParent();
    box(1)->askUpload();
    ASSERT_NE(_layer->window(), nullptr);
    EXPECT_EQ(_layer->window()->text().rfind("Warning. Upload to iCloud", 0), 0u) << _layer->window()->text();
}

TEST_F(ProfileLayerTest, TheNoticesSayHowTheCopyWent) {
    using Status = CloudUserDefaults::CopyStatus;
    EXPECT_EQ(ProfileBox::copyNotice(true, Status::Done, "Ann"), "Download of profile Ann completed");
    EXPECT_EQ(ProfileBox::copyNotice(false, Status::Done, "Ann"), "Upload of profile Ann completed");
    EXPECT_EQ(ProfileBox::copyNotice(false, Status::Failed, "Ann"), "Upload of profile Ann failed");

    open();
    // Nothing of profile 0 in the cloud: the download waits for it.
    box(0)->downloadIcloudProfile();
    ASSERT_NE(_layer->window(), nullptr);
    EXPECT_EQ(_layer->window()->text(), "Download of profile player1 is waiting\nfor the cloud");
    _layer->window()->removeFromParent();
    // A slot with no key of its own has nothing to upload, and the cloud keeps what it has.
    Defaults::standard().set("?22!name", "plain only");
    platform::CloudStore::defaultStore().set("?22!iCloudprog", 12.0f);
    ProfileBox::boxWithProfile(1, _layer.get())->uploadToICloud();
    ASSERT_NE(_layer->window(), nullptr);
    EXPECT_EQ(_layer->window()->text(), "Upload of profile -- refused:\nthere is nothing to upload");
    EXPECT_EQ(platform::CloudStore::defaultStore().object("?22!iCloudprog").toDouble(), 12.0);
}

TEST_F(ProfileLayerTest, ModalModeDimsTheScreenAndTakesItsTouchesAndMenus) {
    open();
    box(0)->setModalMode(true);
    EXPECT_EQ(_layer->opacity(), ProfileLayer::kModalOpacity);
    EXPECT_FALSE(_layer->textFieldNode()->visible());
    EXPECT_FALSE(_layer->isTouchEnabled());
    EXPECT_FALSE(box(0)->menu()->isTouchEnabled());
    box(0)->setModalMode(false);
    EXPECT_EQ(_layer->opacity(), 0);
    EXPECT_TRUE(_layer->textFieldNode()->visible());
    EXPECT_TRUE(_layer->isTouchEnabled());
    EXPECT_TRUE(box(0)->menu()->isTouchEnabled());
}

TEST_F(ProfileLayerTest, DeletingASlotLeavesNothingOfItAndTheGameOnSlotZero) {
    open();
    _layer->selectBox(box(1));
    enterName("Ghost");
    ASSERT_EQ(GlobalSettings::sharedInstance()->currentProfile(), 1);
    Defaults::standard().set("?22!shoppos", 7);
    // The old pilot's best run of licence test 3, which its test replays as a ghost.
    Defaults::standard().set(Hero::licenseGhostKey(3), platform::PropertyValue::Data{1, 2, 3});
    ASSERT_EQ(Hero::licenseGhostKey(3), "?22!licenseGhost3");
    Defaults::standard().set("?22!music_volume", 0.2f);
    _layer->deleteProfile(box(1));
    EXPECT_EQ(keysStartingWith("?22!"), std::vector<std::string>{});
    EXPECT_EQ(GlobalSettings::sharedInstance()->currentProfile(), 0);
    EXPECT_EQ(_layer->selectedBox(), box(0));
    EXPECT_EQ(shown(box(1)->nameLabel()), "2.  --") << "a free slot after a delete";
    EXPECT_EQ(box(1)->menu(), nullptr);
    EXPECT_FALSE(ProfileBox::checkIfUsed(1));

    // A new profile in the slot starts with nothing of the old one: its licence test races no ghost of the
    // pilot deleted.
    _layer->selectBox(box(1));
    enterName("New");
    EXPECT_EQ(GlobalSettings::sharedInstance()->currentProfile(), 1);
    EXPECT_TRUE(Hero::storedGhostFor(GameSettings::kLicenseTest, 3, 0, 0).empty());
    EXPECT_EQ(Defaults::standard().integerForKey("?22!shoppos"), 0);

    // Slot 0 is wiped too, but stays in use and selected.
    _layer->selectBox(box(0));
    Defaults::standard().set("11shoppos", 4);
    _layer->deleteProfile(box(0));
    EXPECT_TRUE(ProfileBox::checkIfUsed(0));
    EXPECT_EQ(_layer->selectedBox(), box(0));
    EXPECT_TRUE(box(0)->isSelected());
    EXPECT_FALSE(Defaults::standard().contains("11shoppos"));
    EXPECT_EQ(ProfileBox::profileName(1), "New") << "the other slots keep their profiles";
}

// Slot 0's prefix "11" may begin keys that are not the slot's: deleting the slot takes its own keys, named,
// and leaves the game's other keys, the services', the other slots' and any other key that begins with "11".
TEST_F(ProfileLayerTest, DeletingSlotZeroTakesItsOwnKeysOnly) {
    const std::string deleted = "the deleted pilot's";
    std::vector<std::string> own{"11iCloudname", "11iCloudgold", "11iCloud", "11licenseGhost0",
                                 "11licenseGhost21"};
    for (const char* name : {"trainingghosts", "rozaDic", "music_volume", "sfx_volume", "shoppos",
                             "arcadelapnum", "arcadeopponum", "arcadeguntype", "arcadetrack", "arcadeidx",
                             "arcadetypes", "trainingboattype", "trainingtrack", "boatdic", "licdic"})
        own.push_back(std::string("11") + name);
    // The plain keys of the game and of its services, as a played game leaves them, the other slots' keys,
    // and keys that only begin like slot 0's.
    const std::vector<std::string> others{"ver",
                                          "wasLaunched",
                                          "cabinetKeyboard",
                                          "watchClock",
                                          "iapCreditedTransactions",
                                          "SHRExcluded",
                                          "SHR_FAVS_3",
                                          "kSHRStoredShareInfo",
                                          "kSHRTwitterUserInfo",
                                          "SHRTwitter_shouldAutoShare",
                                          "OAUTH_SHR_AUTH__SHRTwitter_KEY",
                                          "TelemetryIdentifierForVendor",
                                          "TelemetryAppCloudUserId",
                                          "telemetryOriginVersion",
                                          "net.wakeloop.betakit.firstSession",
                                          "DeviceUID",
                                          "DeviceUID_appUID",
                                          "BKSkippedVersion",
                                          "?22!iCloudname",
                                          "?22!shoppos",
                                          "?33!licenseGhost3",
                                          "11",
                                          "1100",
                                          "11th",
                                          "11licenseGhost",
                                          "11licenseGhost3b",
                                          "11shopposition",
                                          "11music_volume_old",
                                          "11icloudname",
                                          "iCloudname",
                                          "?2!iCloudname"};
    open();
    for (const std::string& key : own)
        Defaults::standard().set(key, deleted);
    for (const std::string& key : others)
        Defaults::standard().set(key, key);
    _layer->deleteProfile(box(0));
    for (const std::string& key : own)
        EXPECT_NE(Defaults::standard().object(key), platform::PropertyValue(deleted))
            << key << " outlived the slot";
    for (const std::string& key : others)
        EXPECT_EQ(Defaults::standard().stringForKey(key), key) << key << " went with slot 0";
    Defaults reread(Defaults::standard().path());
    EXPECT_EQ(reread.stringForKey("1100"), "1100") << "and the file keeps it";
    EXPECT_FALSE(reread.contains("11licenseGhost21"));

    // The same names make the keys of the other slots, and no slot takes another's.
    for (const auto& [key, slot] :
         {std::pair{"?22!licenseGhost7", 1}, {"?33!iCloudprog", 2}, {"?22!boatdic", 1}})
        for (int profile = 0; profile < 3; ++profile)
            EXPECT_EQ(ProfileLayer::isKeyOfSlot(key, profile), profile == slot) << key << " " << profile;
}

} // namespace
