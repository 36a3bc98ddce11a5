#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <string>

class Autopilot;
class GameLayer;

// Watches the launched game for the conversation lab from the root view, which outlives every scene: it
// prints each done-flag raised, the player's gold when it changes and every new scene (the intro race with
// its settings, the title screen), and with --autopilot puts the computer's driver at the wheel of each race
// that starts, so that conversation 1 leads through the intro race to conversation 2 unattended.
class LabConvoWatcher : public VLNode {
public:
    static constexpr int kTag = 0x5707;

    // Autoreleased; `autopilot` drives the races.
    [[nodiscard]] static LabConvoWatcher* watcher(bool autopilot);
    void update(float dt) override;

private:
    void watchFlags();
    void watchScene();

    bool mAutopilot = false;
    std::map<std::string, bool> mFlags;
    long mGold = -1;
    WeakRef<VLNode> mScene;
    bool mSceneSeen = false;
    WeakRef<GameLayer> mRace;
    RefPtr<Autopilot> mDriver;
    bool mRaceOverSeen = false;
};
