#pragma once

#include "platform/core/Ref.h"

// What the save data keeps of the story: the conversations' done-flags, as one archivable object. The
// story derives its coordinator from this, registers it with the keyed archives under kStoreKey and hands
// the save-data manager a factory of fresh records (GlobalDataManager::setStoryRecordFactory), so that the
// career stores and loads the story without knowing it.
class StoryRecord : public Ref {
public:
    // The mirrored key the record is archived under, and the class name it is registered with.
    static constexpr const char* kStoreKey = "StoryCoordinator";

    ~StoryRecord() override = default;
};
