/*
 * Holds the done-flags as a map from conversation key to bool. A fresh coordinator is filled by
 * init and a loaded one by initWithCoder; both walk the same ids, so either way the whole table is
 * present. Ids are turned into keys on each access, so ids with the same key read and write one
 * flag.
 */
#include "story/StoryCoordinator.h"

#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "story/ConversationWindow.h"

#include <mutex>
#include <vector>

StoryCoordinator* StoryCoordinator::current() {
    // The lock covers only this lookup; the methods called on the result take it again themselves.
    std::lock_guard lock(GlobalDataManager::careerLock());
    return dynamic_cast<StoryCoordinator*>(GlobalDataManager::sharedInstance()->storyCoordinator());
}

RefPtr<StoryRecord> StoryCoordinator::create() {
    auto coordinator = RefPtr<StoryCoordinator>::make();
    return coordinator->init() ? coordinator : nullptr;
}

StoryCoordinator::~StoryCoordinator() = default;

// The bulk operations visit only keys already in the map, so without this fill they would change
// nothing.
bool StoryCoordinator::init() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mStoryDic.clear();
    for (int id = 0; id <= ConversationWindow::kLastConvo; ++id)
        mStoryDic[ConversationWindow::keyForConvo(id)] = false;
    return true;
}

bool StoryCoordinator::hasDoneConvo(int id) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Uses find rather than indexing, so asking about an absent key adds no entry and reads as not
    // done.
    const auto flag = mStoryDic.find(ConversationWindow::keyForConvo(id));
    return flag != mStoryDic.end() && flag->second;
}

void StoryCoordinator::setConvoDone(int id) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mStoryDic[ConversationWindow::keyForConvo(id)] = true;
}

void StoryCoordinator::resetAll() {
    {
        // The inner scope releases this lock before the menu settings are reset.
        std::lock_guard lock(GlobalDataManager::careerLock());
        for (auto& [key, done] : mStoryDic)
            done = false;
    }
    ProfileSettings::sharedInstance()->resetMenuSettings();
}

void StoryCoordinator::unlockAll() {
    {
        std::lock_guard lock(GlobalDataManager::careerLock());
        for (auto& [key, done] : mStoryDic)
            done = true;
    }
    ProfileSettings::sharedInstance()->resetMenuSettings();
}

void StoryCoordinator::unlockUntilConvo(int n) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The comparison is strict: n = 3 raises conversations 0, 1 and 2 and leaves 3 as it was.
    for (auto& [key, done] : mStoryDic)
        if (ConversationWindow::convoForKey(key) < n)
            done = true;
}

std::map<std::string, bool> StoryCoordinator::flags() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The copy is made under the lock, so the caller can read it without holding one.
    return mStoryDic;
}

void StoryCoordinator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    for (const auto& [key, done] : mStoryDic)
        coder.encodeBool(key, done);
}

StoryCoordinator* StoryCoordinator::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto* coordinator = newAutoreleased<StoryCoordinator>();
    // Only the table's keys: whatever else an archive holds is left behind.
    for (int id = 0; id <= ConversationWindow::kLastConvo; ++id) {
        const std::string key = ConversationWindow::keyForConvo(id);
        const platform::PropertyValue value =
            coder.containsKey(key) ? coder.decode(key) : platform::PropertyValue();
        // An absent key gives a null value and reads false silently; a string, say, is logged and
        // also reads false. The type test below comes before toBool, so only booleans are
        // converted.
        if (!value.isNull() && value.type() != platform::PropertyValue::Type::Bool)
            platform::Log::warning("story: the flag \"%s\" is no boolean; it reads NO", key.c_str());
        coordinator->mStoryDic[key] = value.type() == platform::PropertyValue::Type::Bool && value.toBool();
    }
    return coordinator;
}
