// The save files of every store, as a start meets them: text that is not UTF-8 inside, and a file its
// permissions keep from being read. Each store opens its file, makes progress and saves, as the game does.
#include "ForkedChild.h"
#include "TempDir.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PaymentQueue.h"
#include "platform/core/PlistFile.h"

#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::PropertyValue;

// "cafX" stands for the Latin-1 "café" until the file is written: the writer takes UTF-8 text only.
constexpr const char* kText = "cafX";
const std::string kLatin1 = "caf\xE9";
const std::string kMended = "caf\xEF\xBF\xBD";

void drainMainQueue() {
    for (int i = 0; i < 3; ++i)
        platform::DispatchQueue::main().drain();
}

// A store as the game uses it: the content of a file of its own with `text` in a key and a value, and a
// start on the file that makes some progress and saves it, and whether a later start finds that progress
// (with the text as the start read it).
struct Store {
    const char* what;
    const char* file;
    std::function<PropertyValue::Dictionary(const std::string& text)> content;
    std::function<void(const TempDir& dir, const std::string& path)> progress;
    std::function<bool(const TempDir& dir, const std::string& path, const std::string& text)> holds;
};

void writeCatalogue(const TempDir& dir) {
    const PropertyValue::Array boards{
        PropertyValue::Dictionary{{"identifier", "kills"}, {"title", "Kills"}, {"order", "descending"}}};
    ASSERT_TRUE(platform::PlistFile::write(
        dir.path("catalogue.plist"), {{"leaderboards", boards}, {"achievements", PropertyValue::Array{}}},
        nullptr));
}

platform::PaymentQueue::Record purchase(const std::string& text) {
    return {"7", "SmallTreasure" + text, platform::PaymentTransaction::Purchased, 0, text, ""};
}

const std::vector<Store>& stores() {
    static const std::vector<Store> all{
        {"defaults", "defaults.plist",
         [](const std::string& text) {
             return PropertyValue::Dictionary{{text, 1}, {"P0name", text}};
         },
         [](const TempDir&, const std::string& path) {
             platform::Defaults defaults(path);
             defaults.set("P0gold", 120);
             defaults.synchronize();
         },
         [](const TempDir&, const std::string& path, const std::string& text) {
             const platform::Defaults defaults(path);
             return defaults.integerForKey("P0gold") == 120 && defaults.stringForKey("P0name") == text &&
                    defaults.contains(text);
         }},
        {"keychain", "keychain.plist",
         [](const std::string& text) {
             return PropertyValue::Dictionary{
                 {"twitter", PropertyValue::Dictionary{{text, PropertyValue::Data{1, 2}}}}};
         },
         [](const TempDir&, const std::string& path) {
             platform::Keychain(path).set("facebook", "player", PropertyValue::Data{3});
         },
         [](const TempDir&, const std::string& path, const std::string& text) {
             const platform::Keychain keychain(path);
             return keychain.find("facebook", "player") == PropertyValue::Data{3} &&
                    keychain.find("twitter", text) == PropertyValue::Data{1, 2};
         }},
        {"cloud store", "cloud.plist",
         [](const std::string& text) {
             return PropertyValue::Dictionary{{text, 1}, {"P0name", text}};
         },
         [](const TempDir&, const std::string& path) {
             platform::NotificationCenter center;
             platform::CloudStore cloud(path, center);
             cloud.set("P0gold", 120);
             cloud.synchronize();
         },
         [](const TempDir&, const std::string& path, const std::string& text) {
             platform::NotificationCenter center;
             const platform::CloudStore cloud(path, center);
             return cloud.integerForKey("P0gold") == 120 && cloud.stringForKey("P0name") == text &&
                    !cloud.object(text).isNull();
         }},
        {"store", "store.plist",
         [](const std::string& text) {
             return platform::PaymentQueue::encodeState(
                 {8, {purchase(text)}, {purchase(text)}, "0123456789ab"});
         },
         // The purchase left unfinished at the last run is finished.
         [](const TempDir&, const std::string& path) {
             platform::PaymentQueue queue(path, "unused");
             for (const auto& transaction : queue.transactions())
                 queue.finishTransaction(transaction.get());
         },
         [](const TempDir&, const std::string& path, const std::string& text) {
             std::string bytes;
             if (!platform::AtomicFile::read(path, bytes))
                 return false;
             const auto content = platform::PlistFile::parse(
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), nullptr);
             const auto state =
                 content ? platform::PaymentQueue::parseState(*content, nullptr) : std::nullopt;
             return state && state->pending.empty() && state->history.size() == 1 &&
                    state->history[0].productIdentifier == purchase(text).productIdentifier;
         }},
        {"Game Center", "gamecenter.plist",
         [](const std::string& text) {
             return platform::GameCenter::encodeState(
                 {{{"board." + text, 5}}, {{"achievement." + text, 50.0}}});
         },
         [](const TempDir& dir, const std::string& path) {
             writeCatalogue(dir);
             platform::GameCenter center(path, dir.path("catalogue.plist"));
             center.authenticate({});
             drainMainQueue();
             center.reportScore("kills", 12, 0, {});
             drainMainQueue();
         },
         [](const TempDir& dir, const std::string& path, const std::string& text) {
             const platform::GameCenter center(path, dir.path("catalogue.plist"));
             const auto state = center.state();
             return center.bestScore("kills") == 12 && state.scores.count("board." + text) == 1 &&
                    state.achievements.count("achievement." + text) == 1;
         }},
    };
    return all;
}

// Writes the store's content with the Latin-1 text in place of kText.
void writeLatin1(const Store& store, const std::string& path) {
    const auto bytes = PropertyValue(store.content(kText)).toBinaryPlist();
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    for (std::size_t at; (at = text.find(kText)) != std::string::npos;)
        text.replace(at, kLatin1.size(), kLatin1);
    ASSERT_TRUE(platform::AtomicFile::write(path, text));
}

std::vector<std::string> keptAside(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

std::string fileBytes(const std::string& path) {
    std::string bytes;
    platform::AtomicFile::read(path, bytes);
    return bytes;
}

// Runs `body` where file modes bind: as root (whom no mode stops) in a child that gave root up, else here.
// Returns whether the child finished.
bool whereModesBind(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return true;
    }
    const ChildEnd end = inChild([&] {
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return 2;
        body();
        return 0;
    });
    return end.exited && end.status == 0;
}

} // namespace

// A Latin-1 byte in any save file used to load without a word and then fail every save of the file, or
// make the whole file read as damaged; it reads as U+FFFD, logged, and the file saves again.
TEST(SaveFilesTest, EveryStoreSavesAgainAfterReadingTextThatIsNotUtf8) {
    for (const Store& store : stores()) {
        SCOPED_TRACE(store.what);
        TempDir dir;
        const std::string path = dir.path(store.file);
        ASSERT_NO_FATAL_FAILURE(writeLatin1(store, path));
        ::testing::internal::CaptureStderr();
        store.progress(dir, path);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(keptAside(dir).empty()) << "read as damaged";
        EXPECT_TRUE(store.holds(dir, path, kMended)) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        EXPECT_NE(log.find("U+FFFD"), std::string::npos) << log;
    }
}

// A file the player cannot read for its permissions is no damaged file: it stays where it is, with its
// content, and no save of the session replaces it; once its mode is mended, a start reads it as it was. As
// root it forks (see whereModesBind): in a process of its own, where no other test's thread holds a lock.
TEST(SaveFilesOwnProcess, EveryStoreLeavesAFileItCannotReadForItsPermissions) {
    OWN_PROCESS();
    for (const Store& store : stores()) {
        SCOPED_TRACE(store.what);
        TempDir dir;
        const std::string path = dir.path(store.file);
        ASSERT_TRUE(platform::PlistFile::write(path, store.content("old"), nullptr));
        const std::string before = fileBytes(path);
        // Anyone may write into the folder, so that only the store's own refusal keeps the file.
        ::chmod(dir.root().c_str(), 0777);
        ::chmod(path.c_str(), 0);
        ::testing::internal::CaptureStderr();
        const bool finished = whereModesBind([&] { store.progress(dir, path); });
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(finished) << log;
        EXPECT_NE(log.find("cannot be read (Permission denied)"), std::string::npos) << log;
        EXPECT_TRUE(keptAside(dir).empty());
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(fileBytes(path), before) << "saved over";
        EXPECT_FALSE(store.holds(dir, path, "old"));
    }
}
