#pragma once

#include "platform/core/GameCenter.h"
#include "platform/core/Ref.h"

// One open achievement: the service's achievement (the progress to report) with its description, and its
// type (the index of its identifier in the game's list).
class AchievementInfo : public Ref {
public:
    platform::GameCenter::Achievement achievement;
    platform::GameCenter::AchievementDescription achievementDesc;

    int type() const { return mType; }
    void setType(int type) { mType = type; }

private:
    int mType = -1;
};
