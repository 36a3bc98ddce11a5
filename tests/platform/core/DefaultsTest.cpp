/*
 * Exercises a keyed store of typed values against real files in a temporary directory. Where
 * persistence matters, one Defaults sets values and synchronizes, and a second one opened on the
 * same path reads them back, so the comparison covers the file and not just memory. Other cases
 * pin down what happens to refused values, grouped changes, damaged files, concurrent writers and
 * a writer killed in the middle of its work. Opening a Defaults is a step under test in itself: it
 * moves a damaged file aside and clears leftover temporaries.
 */
#include "platform/core/Defaults.h"

#include "KilledWriter.h"
#include "TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::Defaults;
using platform::PropertyValue;

TEST(DefaultsTest, TypedValuesSurviveAWriteAndAReload) {
    TempDir dir;
    const std::string path = dir.path("defaults.plist");
    // Mixes an integer, a real, a string and raw bytes inside an array inside a dictionary, so
    // types must survive at depth too.
    const PropertyValue::Dictionary nested{
        {"t4", PropertyValue::Array{1, 2.5, "x", PropertyValue::Data{0, 255}}}};
    {
        // This instance is gone before the second one opens, and synchronize is asserted inside
        // the scope, so the reload does not lean on a write at destruction.
        Defaults d(path);
        d.set("bool", true);
        // Too large for 32 bits: a narrowed integer would come back changed.
        d.set("negative", std::int64_t{-1234567890123});
        d.set("float", 0.8f);
        d.set("double", 0.1);
        d.set("string", "Pilote \xC3\xA9t\xC3\xA9");
        // Zero bytes at both ends show that the length is kept, with no zero taken as a
        // terminator.
        d.set("data", PropertyValue::Data{0, 1, 2, 0});
        d.set("array", PropertyValue::Array{1, "two", false});
        d.set("dict", nested);
        ASSERT_TRUE(d.synchronize());
        EXPECT_FALSE(d.hasUnsavedChanges());
    }
    Defaults d(path);
    EXPECT_TRUE(d.boolForKey("bool"));
    EXPECT_EQ(d.integerForKey("negative"), -1234567890123);
    EXPECT_FLOAT_EQ(d.floatForKey("float"), 0.8f);
    EXPECT_DOUBLE_EQ(d.doubleForKey("double"), 0.1);
    EXPECT_EQ(d.stringForKey("string"), "Pilote \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(d.dataForKey("data"), (PropertyValue::Data{0, 1, 2, 0}));
    EXPECT_EQ(d.arrayForKey("array"), (PropertyValue::Array{1, "two", false}));
    EXPECT_EQ(d.dictionaryForKey("dict"), nested);
    // Absent keys and lenient reads, as the game expects them.
    EXPECT_EQ(d.integerForKey("missing"), 0);
    EXPECT_FALSE(d.boolForKey("missing"));
    EXPECT_EQ(d.stringForKey("float"), "") << "a strict read of another type is empty";
    EXPECT_EQ(d.integerForKey("float"), 0) << "0.8 truncates";
    // The same 0.8 that reads as integer 0 reads as true, so the bool read cannot go through the
    // truncated integer.
    EXPECT_TRUE(d.boolForKey("float"));
}

TEST(DefaultsTest, RefusesWhatAFileCannotHoldAndKeepsTheOldValue) {
    TempDir dir;
    Defaults d(dir.path("defaults.plist"));
    d.set("name", "kept");
    EXPECT_FALSE(d.set("name", std::string("bad \xFF utf-8")));
    EXPECT_FALSE(d.set("name", PropertyValue::Array{PropertyValue()}));
    // The explicit length of 10 (3 + 1 + 6) keeps the zero byte and what follows; without it the
    // string would be a plain "nul" and acceptable.
    EXPECT_FALSE(d.set("name", std::string("nul\0inside", 10)));
    EXPECT_EQ(d.stringForKey("name"), "kept");
    EXPECT_TRUE(d.synchronize()) << "refused values never reach the file";
    EXPECT_TRUE(d.set("name", nullptr)) << "null removes";
    EXPECT_FALSE(d.contains("name"));
}

// Values that belong together (a balance and the note of what it was credited for) are stored in one step:
// a synchronize called as the first of them is heard writes all of them; one refused value stores none.
TEST(DefaultsTest, SeveralValuesAreStoredInOneStepOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.path("defaults.plist");
    Defaults d(path);
    d.set("gold", 1);
    d.set("note", "old");
    // The refused value comes last, after a valid change and a removal, and neither of those may
    // show afterwards.
    EXPECT_FALSE(d.setValues({{"gold", 2}, {"note", nullptr}, {"bad", std::string("bad \xFF utf-8")}}));
    EXPECT_EQ(d.integerForKey("gold"), 1);
    EXPECT_EQ(d.stringForKey("note"), "old");
    EXPECT_FALSE(d.contains("bad"));

    std::vector<std::string> heard;
    d.setObserver([&](Defaults::Change change, std::string_view key) {
        if (change == Defaults::Change::Synchronize)
            return;
        heard.emplace_back(key);
        // Synchronizes only at the first key heard. If values were stored one at a time, the file
        // would hold the new gold without the mark, and nothing later writes it again before it is
        // read below.
        if (heard.size() == 1) {
            EXPECT_TRUE(d.synchronize());
        }
    });
    EXPECT_TRUE(d.setValues({{"gold", 2}, {"note", nullptr}, {"mark", "wkl-1"}}));
    // The observer refers to heard, which is destroyed before d because it is declared after it.
    d.setObserver({});
    // Keys are heard in sorted order, not in the order passed (gold, note, mark), and a removal is
    // heard like a change.
    EXPECT_EQ(heard, (std::vector<std::string>{"gold", "mark", "note"}));
    const Defaults written(path);
    EXPECT_EQ(written.integerForKey("gold"), 2);
    EXPECT_EQ(written.stringForKey("mark"), "wkl-1");
    EXPECT_FALSE(written.contains("note"));
}

TEST(DefaultsTest, RemovesAWholeProfileByPrefix) {
    TempDir dir;
    Defaults d(dir.path("defaults.plist"));
    for (const char* key : {"11iCloudgold", "11licenseGhost3", "11music_volume", "?22!iCloudgold", "ver"})
        d.set(key, 1);
    // Three keys start with "11"; "?22!iCloudgold" and "ver" do not, which leaves two.
    EXPECT_EQ(d.removeKeysWithPrefix("11"), 3u);
    EXPECT_EQ(d.snapshot().size(), 2u);
}

TEST(DefaultsTest, DamagedFilesAreMovedAsideAndTheGameStartsEmpty) {
    const std::vector<std::string> damaged = {
        std::string("bplist00\xff\xff garbage", 18), "<?xml version=\"1.0\"?><plist><dict><key>a</key>", "",
        "\x00\x01\x02",
        // A property list, but not a dictionary.
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"};
    for (const std::string& bytes : damaged) {
        TempDir dir;
        const std::string path = dir.path("defaults.plist");
        ASSERT_TRUE(platform::AtomicFile::write(path, bytes));
        Defaults d(path);
        EXPECT_TRUE(d.snapshot().empty());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
            names.push_back(entry.path().filename().string());
        // A single name means the damaged file was moved, not copied, and that opening wrote no
        // new one in its place.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("defaults.plist.corrupt-")) << names[0];
        std::string kept;
        platform::AtomicFile::read(dir.path(names[0]), kept);
        EXPECT_EQ(kept, bytes) << "the damaged bytes are kept for inspection";
        d.set("fresh", 1);
        EXPECT_TRUE(d.synchronize());
    }
}

TEST(DefaultsTest, WritesFromWorkerQueuesAndTheMainThreadAllLand) {
    TempDir dir;
    const std::string path = dir.path("defaults.plist");
    Defaults d(path);
    auto ghost = platform::DispatchQueue::serial("GhostQueue");
    auto save = platform::DispatchQueue::serial("syncSave");
    for (int i = 0; i < 200; ++i) {
        ghost->async([&, i] { d.set("ghost" + std::to_string(i), i); });
        save->async([&, i] {
            d.set("save" + std::to_string(i), i);
            d.synchronize();
        });
        d.set("main" + std::to_string(i), i);
    }
    // On a serial queue an empty sync returns after the tasks queued before it, so both workers'
    // sets are done before the final synchronize.
    ghost->sync([] {});
    save->sync([] {});
    ASSERT_TRUE(d.synchronize());
    Defaults reloaded(path);
    // Three writers with 200 distinct keys each: a lost update would make the total fall short of
    // 600.
    EXPECT_EQ(reloaded.snapshot().size(), 600u);
    EXPECT_EQ(reloaded.integerForKey("ghost199"), 199);
}

// A writer killed at any moment leaves the previous file or a complete new one, never a torn mix, and at
// most a temporary that the next start removes. It forks: in a process of its own, where no other test's
// thread can hold a lock at the fork.
TEST(DefaultsOwnProcess, AWriterKilledMidWriteLeavesAWholeFile) {
    OWN_PROCESS();
    TempDir dir;
    const std::string path = dir.path("defaults.plist");
    {
        Defaults d(path);
        d.set("generation", 0);
        d.set("payload", PropertyValue::Data(16, 0));
        // Puts a whole generation 0 on disk first, so even a writer killed before finishing
        // anything leaves a file to read.
        ASSERT_TRUE(d.synchronize());
    }
    for (int round = 0; round < 5; ++round) {
        ASSERT_NO_FATAL_FAILURE(killWriterMidWrite(
            path, round * 1000,
            [&] {
                Defaults d(path);
                for (int generation = 1;; ++generation) {
                    // Large enough that a write takes a while; every byte tells which generation it belongs
                    // to.
                    d.set("generation", generation);
                    // Set after the generation and before synchronize, so each file this loop
                    // writes should pair a number with its own bytes.
                    d.set("payload",
                          PropertyValue::Data(std::size_t{1} << 20, static_cast<std::uint8_t>(generation)));
                    d.synchronize();
                }
            }))
            << "round " << round;

        // Reads the raw file before any Defaults opens it, since opening would move a damaged file
        // aside and hide the evidence.
        std::string bytes, error;
        ASSERT_TRUE(platform::AtomicFile::read(path, bytes));
        auto content = Defaults::parse(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
        ASSERT_TRUE(content) << "round " << round << ": " << error;
        const std::int64_t generation = content->at("generation").toInteger();
        const PropertyValue::Data* payload = content->at("payload").data();
        ASSERT_NE(payload, nullptr);
        // Generation 0 carries the 16-byte payload from the setup; the writer's generations start
        // at 1 and carry 1 MiB.
        if (generation > 0) {
            EXPECT_EQ(payload->size(), std::size_t{1} << 20);
        }
        // The fill byte is the generation modulo 256, so generation 300 is checked against 44. One
        // differing byte means two writes were mixed.
        for (std::uint8_t byte : *payload)
            ASSERT_EQ(byte, static_cast<std::uint8_t>(generation));
        // The next start takes away what the killed writer left.
        const Defaults next(path);
        EXPECT_EQ(temporariesOf(path), std::vector<std::string>{}) << "round " << round;
    }
}

} // namespace
