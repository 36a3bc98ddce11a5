#pragma once

#include "career/StoryRecord.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Which of the story's 53 conversations a profile has played: one done-flag per conversation key (the
// table of ConversationWindow::keyForConvo), all NO for a new profile. Conversations 8 and 9, and every id
// outside 0-52, share the flag of the empty key. The save data keeps it under "StoryCoordinator"
// (registerStoryCoders); what changes a flag saves it itself (GlobalDataManager::saveStoryData), since the
// flags alone trigger no save.
//
// Archived as one boolean under each key, the empty key included; a key missing from an archive, or one
// holding something other than a boolean, reads NO.
//
// The main thread changes the flags while a full save may archive them elsewhere: every operation takes the
// career lock (GlobalDataManager::careerLock).
class StoryCoordinator : public StoryRecord {
public:
    static constexpr const char* kCodingClassName = StoryRecord::kStoreKey;

    // The profile's coordinator; null when the save data holds none (no factory was set).
    static StoryCoordinator* current();
    // A new coordinator with every flag NO, for the save data's factory.
    static RefPtr<StoryRecord> create();

    StoryCoordinator() = default;
    ~StoryCoordinator() override;

    // Every key of the table, NO.
    [[nodiscard]] bool init();

    bool hasDoneConvo(int id) const;
    void setConvoDone(int id);
    // Every flag NO, then the menu settings back to their defaults.
    void resetAll();
    // Every flag YES, then the menu settings back to their defaults.
    void unlockAll();
    // Raises the flag of every key whose conversation id is below `n` (the empty key counting as 52); flags
    // are never lowered.
    void unlockUntilConvo(int n);

    // The flags by key, for reports and tests.
    std::map<std::string, bool> flags() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static StoryCoordinator* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::map<std::string, bool> mStoryDic;
};
