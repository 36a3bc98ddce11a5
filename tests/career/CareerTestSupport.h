#pragma once

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "engine/nodes/SpriteTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A test of the career's boats and equipment: the offscreen GL context with fresh texture and sprite-frame
// caches (equipment definitions resolve their icons there), profile 0, the career's archive classes, and
// empty defaults at the end, before the leak count.
class CareerTest : public SpriteTest {
protected:
    void SetUp() override {
        // The singletons that outlive a test exist before the leak count starts.
        GlobalSettings::sharedInstance()->changeProfile(0);
        registerCareerCoders();
        SpriteTest::SetUp();
    }

    void TearDown() override {
        _pool.drain();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        SpriteTest::TearDown();
    }
};

// A test of the save data without GL: profile 0, the career's archive classes, every object gone again at
// the end, and no defaults and no copies of damaged values left behind.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalSettings::sharedInstance()->changeProfile(0);
        registerCareerCoders();
        removeCopies();
        _liveAtStart = Ref::liveObjectCount();
    }

    void TearDown() override {
        _pool.drain();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        GlobalSettings::sharedInstance()->setCurrentProfile(0);
        removeCopies();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    // The copies of damaged values beside the defaults file, by name.
    static std::vector<std::string> copies() {
        std::vector<std::string> found;
        const std::filesystem::path file(platform::Defaults::standard().path());
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos &&
                entry.path().filename().string().starts_with(file.filename().string() + "."))
                found.push_back(entry.path().string());
        return found;
    }

    // The single copy kept since the last removeCopies, with its file name checked against the key.
    static std::string onlyCopyOf(const std::string& defaultsKey) {
        const std::vector<std::string> kept = copies();
        EXPECT_EQ(kept.size(), 1u);
        if (kept.size() != 1)
            return "";
        std::string safeKey = defaultsKey;
        for (char& c : safeKey)
            if (c == '?' || c == '!')
                c = '_';
        EXPECT_NE(kept[0].find("defaults.plist." + safeKey + ".corrupt-"), std::string::npos) << kept[0];
        std::string bytes;
        EXPECT_TRUE(platform::AtomicFile::read(kept[0], bytes));
        return bytes;
    }

    static void removeCopies() {
        for (const std::string& copy : copies())
            std::filesystem::remove(copy);
    }

    AutoreleasePool _pool;
    long _liveAtStart = 0;
};

// An archived object of a career class holding exactly the given keys, as a damaged or foreign save would
// hold it. `Tag` tells apart the stand-ins of different classes within one archive.
template <int Tag>
class RawRecord : public Ref {
public:
    explicit RawRecord(platform::PropertyValue::Dictionary keys) : _keys(std::move(keys)) {}

    // Registers the stand-in under the class name; registerCareerCoders() puts the real class back.
    static void standIn(const std::string& className) {
        platform::CoderRegistry::add(className, typeid(RawRecord),
                                     [](const Ref& object, platform::KeyedArchiver& coder) {
                                         for (const auto& [key, value] :
                                              static_cast<const RawRecord&>(object)._keys)
                                             coder.encode(key, value);
                                     },
                                     {});
    }

private:
    platform::PropertyValue::Dictionary _keys;
};

// The archive of a root value made of stand-ins: items (tag 1) stand in for "EquipmentItem", boats (tag 2)
// for "RozaStats". The real classes are registered again before it returns.
inline platform::PropertyValue::Data rawArchive(const platform::PropertyValue& root) {
    RawRecord<1>::standIn("EquipmentItem");
    RawRecord<2>::standIn("RozaStats");
    std::optional<platform::PropertyValue::Data> bytes = platform::KeyedArchiver::archive(root);
    registerCareerCoders();
    return bytes.value_or(platform::PropertyValue::Data());
}

inline RawRecord<1>* rawItem(platform::PropertyValue::Dictionary keys) {
    return newAutoreleased<RawRecord<1>>(std::move(keys));
}

inline RawRecord<2>* rawBoat(platform::PropertyValue::Dictionary keys) {
    return newAutoreleased<RawRecord<2>>(std::move(keys));
}

// A test of the career loaded by the save-data manager: the save-data fixture, with the sound catalogue that
// the load asks for the volumes made before the leak count, and the manager let go at the end.
class CareerDataTest : public SaveDataTest {
protected:
    void SetUp() override {
        WKLSounds::sharedInstance();
        SaveDataTest::SetUp();
    }
    void TearDown() override {
        GlobalDataManager::destroy();
        SaveDataTest::TearDown();
    }
    // The manager rebuilt from the store, as after a restart of the game.
    static GlobalDataManager* reloaded() {
        GlobalDataManager::destroy();
        return GlobalDataManager::sharedInstance();
    }
};
