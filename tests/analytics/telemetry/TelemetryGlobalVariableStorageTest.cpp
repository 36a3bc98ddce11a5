/*
 * Covers the shared settings store: its defaults, the persistent maps kept in files per API key,
 * the list of origins, and its behaviour under concurrent use. Each test starts from a new
 * instance, because cleanup drops the old one before sharedInstance makes another. Map files stay
 * on disk after cleanup, which the persistence test relies on to read them back through a second
 * instance. The conversion tests call the static map functions directly, without any file.
 */
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Storage = TelemetryGlobalVariableStorage;
using platform::PropertyValue;

class TelemetryGlobalVariableStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Storage::cleanup();
        settings = Storage::sharedInstance();
    }
    void TearDown() override { Storage::cleanup(); }
    RefPtr<Storage> settings;
};

// Rebuilds the expected path independently of the store: a leading dot, the base name, the key's
// hash as a signed 32-bit number, then the version and extension. The cast matters, since a hash
// above 0x7FFFFFFF has to appear with a minus sign.
std::string mapFile(const char* base, const std::string& key) {
    return TelemetryUtil::filePathDirectory() + "/." + base +
           std::to_string(static_cast<std::int32_t>(TelemetryUtil::stringHash(key))) + "_139.archive";
}

TEST_F(TelemetryGlobalVariableStorageTest, DefaultsOfAFreshInstance) {
    EXPECT_TRUE(settings->sessionReportsOnCloseEnabled());
    EXPECT_TRUE(settings->sessionReportsOnPauseEnabled());
    EXPECT_FALSE(settings->backgroundSessionEnabled());
    EXPECT_FALSE(settings->crashReportingEnabled());
    EXPECT_TRUE(settings->eventLoggingEnabled());
    EXPECT_TRUE(settings->macAddressEnabled());
    EXPECT_EQ(settings->pauseSecondsBeforeStartingNewSession(), 10);
    EXPECT_EQ(settings->age(), -1);
    EXPECT_EQ(settings->appVersion(), "0.1.0"); // the bundle's CFBundleVersion
    EXPECT_FALSE(settings->apiKey());
    settings->setAge(30);
    Storage::cleanup();
    // The age of 30 is not carried over: settings like this one live in the instance only.
    EXPECT_EQ(Storage::sharedInstance()->age(), -1);
}

TEST_F(TelemetryGlobalVariableStorageTest, TheKeyLosesItsBlanksAndNamesTheMapFiles) {
    // A file left by an earlier run would make the existence check below pass without the store
    // having created anything.
    std::filesystem::remove(mapFile("telemetryPropertiesData", "QH3RPLW8"));
    settings->setApiKey(" QH3R PLW8 ");
    EXPECT_EQ(settings->apiKey(), "QH3RPLW8");
    // The map files of the stripped key exist (made empty) once the maps were loaded.
    EXPECT_EQ(settings->persistentGlobalsFilePath(), mapFile("telemetryPropertiesData", "QH3RPLW8"));
    EXPECT_EQ(settings->persistentCookiesFilePath(), mapFile("telemetryCkData", "QH3RPLW8"));
    EXPECT_TRUE(std::filesystem::exists(mapFile("telemetryPropertiesData", "QH3RPLW8")));
    EXPECT_TRUE(std::filesystem::exists(mapFile("telemetryCkData", "QH3RPLW8")));
    EXPECT_TRUE(settings->persistentGlobalsMap().empty());
    // The hash (FNV-1a 0xDE7257EE) is printed signed.
    EXPECT_TRUE(
        settings->persistentGlobalsFilePath().ends_with("/.telemetryPropertiesData-562931730_139.archive"));
}

TEST_F(TelemetryGlobalVariableStorageTest, MapsSurviveOnDiskAndADamagedFileStartsEmpty) {
    settings->setApiKey("MAPKEY");
    settings->editPersistentGlobalsMap([](Storage::GlobalsMap& map) { map["k"] = "v"; });
    // The value comes first and the key second, so the map read back has {0x01} as key and {0xFF,
    // 0x00} as value.
    TelemetryUtil::updateIfChangedCookieValue(Storage::Data{0xFF, 0x00}, Storage::Data{0x01});
    settings->savePersistentGlobalsToDisk();

    Storage::cleanup();
    RefPtr<Storage> again = Storage::sharedInstance();
    again->setApiKey("MAPKEY");
    EXPECT_EQ(again->persistentGlobalsMap(), (Storage::GlobalsMap{{"k", "v"}}));
    EXPECT_EQ(again->persistentCookiesMap(), (Storage::CookiesMap{{{0x01}, {0xFF, 0x00}}}));

    // Another key has maps of its own.
    again->setApiKey("OTHERKEY");
    EXPECT_TRUE(again->persistentGlobalsMap().empty());

    // The file is damaged while another key is active, so switching back to MAPKEY has to load it
    // from disk. Only the cookies start empty; the globals have a file of their own and are
    // unaffected.
    ASSERT_TRUE(platform::AtomicFile::write(mapFile("telemetryCkData", "MAPKEY"), std::string("garbage")));
    again->setApiKey("MAPKEY");
    EXPECT_TRUE(again->persistentCookiesMap().empty());
    EXPECT_EQ(again->persistentGlobalsMap(), (Storage::GlobalsMap{{"k", "v"}}));
}

TEST_F(TelemetryGlobalVariableStorageTest, StoredMapsKeepOnlyEntriesOfTheirKind) {
    const PropertyValue globals = PropertyValue::Dictionary{{"a", "x"}, {"b", 5}};
    EXPECT_EQ(Storage::globalsMapFrom(globals), (Storage::GlobalsMap{{"a", "x"}}));
    const PropertyValue cookies =
        PropertyValue::Dictionary{{"keys", PropertyValue::Array{Storage::Data{1}, "text", Storage::Data{3}}},
                                  {"objects", PropertyValue::Array{Storage::Data{2}, Storage::Data{4}}}};
    // Keys and objects are paired by position. {1} goes with {2}; "text" is not data, so it is
    // dropped together with {4}; {3} has no object at its position and is dropped too.
    EXPECT_EQ(Storage::cookiesMapFrom(cookies), (Storage::CookiesMap{{{1}, {2}}}));
    EXPECT_TRUE(Storage::cookiesMapFrom(PropertyValue("no map")).empty());
    // The second entry has an empty value, which has to survive the round trip as an entry rather
    // than vanish.
    const Storage::CookiesMap map{{{9}, {8}}, {{7}, {}}};
    EXPECT_EQ(Storage::cookiesMapFrom(Storage::archivedForm(map)), map);
}

TEST_F(TelemetryGlobalVariableStorageTest,
       OriginsHoldNineParametersBesideTheirVersionAndMoveToTheEndWhenRepeated) {
    PropertyValue::Dictionary nine;
    for (int i = 0; i < 9; ++i)
        nine[std::string(1, 'p').append(std::to_string(i))] = i;
    // Nine parameters plus the version the store adds make ten; a tenth parameter of the caller's
    // own is refused below, as is an empty origin name.
    EXPECT_TRUE(settings->recordOrigin("first", "1.0", nine));
    PropertyValue::Dictionary ten = nine;
    ten["p9"] = 9;
    EXPECT_FALSE(settings->recordOrigin("refused", "1.0", ten));
    EXPECT_FALSE(settings->recordOrigin("", "1.0"));
    EXPECT_TRUE(settings->recordOrigin("second", "2.0"));
    EXPECT_TRUE(settings->recordOrigin("first", "1.1", {{"campaign", "spring"}}));

    const std::vector<Storage::OriginSet> sets = settings->originSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].originName, "second");
    // Repeating an origin replaces its whole set: p0 to p8 are gone, and only the new version and
    // campaign remain.
    EXPECT_EQ(sets[1],
              (Storage::OriginSet{"first", {{"telemetryOriginVersion", "1.1"}, {"campaign", "spring"}}}));
}

// The facade's threads write while the analytics queue reads: every copy must be whole.
TEST_F(TelemetryGlobalVariableStorageTest, WritersAndAReaderOfCopiesNeverMeetHalfAChange) {
    // Each writer puts the same number in two places per change, so a reader that finds the two
    // different has seen a change half done.
    constexpr int kWrites = 10000;
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            const std::string name = "thread" + std::to_string(t);
            for (int i = 0; i < kWrites; ++i) {
                const std::string n = std::to_string(i);
                // The edit runs inside the store's own call, so inserting the key and assigning
                // the pair count as one change to a reader.
                settings->editLaunchOptions([&](Storage::LaunchOptions& options) {
                    options[name] = PropertyValue::Array{n, n};
                });
                settings->recordOrigin(name, n, {{"copy", n}});
            }
        });
    std::thread reader([&] {
        while (writing) {
            // The loop walks a copy returned by value, which stays alive until the loop ends while
            // the writers go on changing the original.
            for (const auto& [key, value] : settings->launchOptions())
                if (value[0] != value[1])
                    ++torn;
            for (const Storage::OriginSet& set : settings->originSets())
                if (set.parameters.at("copy") != set.parameters.at("telemetryOriginVersion"))
                    ++torn;
        }
    });
    for (std::thread& writer : writers)
        writer.join();
    // Cleared only after the writers are joined, so the reader keeps checking for as long as they
    // run; joining it first would wait forever.
    writing = false;
    reader.join();
    EXPECT_EQ(torn, 0);
    // Four threads use one name each, so 40000 records leave four origins, and the last option
    // written holds 9999.
    EXPECT_EQ(settings->originSets().size(), 4u);
    EXPECT_EQ(settings->launchOptions().at("thread3")[0].toString(), std::to_string(kWrites - 1));
}

} // namespace
