/*
 * Compares the game's state with what the previous update saw and logs the differences. An update
 * reads the flags and the gold, then the running scene, which may set a new race and driver, and
 * last steers that race and checks for its end. The race and the scene are held by weak
 * references, so watching does not keep them alive.
 */
#include "tools/lab/LabConvoWatcher.h"

#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTransitionScene.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/session/Autopilot.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"
#include "story/ConversationWindow.h"
#include "story/StoryCoordinator.h"

using platform::Log;

LabConvoWatcher* LabConvoWatcher::watcher(bool autopilot) {
    auto* watcher = newAutoreleased<LabConvoWatcher>();
    watcher->mAutopilot = autopilot;
    // Flags as they stand now are the baseline and are not logged. With no coordinator yet the
    // baseline is empty, and the first coordinator found has each of its flags logged.
    if (const StoryCoordinator* story = StoryCoordinator::current())
        watcher->mFlags = story->flags();
    watcher->scheduleUpdate();
    return watcher;
}

void LabConvoWatcher::update(float) {
    watchFlags();
    watchScene();
    GameLayer* race = mRace.get();
    if (!race)
        return;
    if (mDriver)
        mDriver->drive();
    // The race can stay over for many updates; mRaceOverSeen lets the line out once, until
    // watchScene meets the next race.
    if (race->isRaceOver() && !mRaceOverSeen) {
        mRaceOverSeen = true;
        const Hero* hero = race->hero();
        Log::info("convo: the race is over, the boat at x %.0f y %.0f",
                  hero ? double(hero->position().x) : 0.0, hero ? double(hero->position().y) : 0.0);
    }
}

void LabConvoWatcher::watchFlags() {
    if (const StoryCoordinator* story = StoryCoordinator::current()) {
        const std::map<std::string, bool> flags = story->flags();
        for (const auto& [key, done] : flags) {
            const auto before = mFlags.find(key);
            if (before == mFlags.end() || before->second != done)
                Log::info("convo: flag of %d \"%s\" %s", ConversationWindow::convoForKey(key), key.c_str(),
                          done ? "done" : "cleared");
        }
        mFlags = flags;
    }
    if (const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer()) {
        const long gold = player->currentGold();
        // -1 means that no gold has been read yet: a first reading of 500 is only stored, and a
        // later 750 logs "500 -> 750".
        if (mGold >= 0 && gold != mGold)
            Log::info("convo: gold %ld -> %ld", mGold, gold);
        mGold = gold;
    }
}

void LabConvoWatcher::watchScene() {
    VLNode* scene = VLDirector::sharedDirector()->runningScene();
    // A transition is passed over without being remembered, so the scene it leads to still counts
    // as new once it runs.
    if (!scene || scene == mScene.get() || dynamic_cast<VLTransitionScene*>(scene))
        return;
    // mScene is weak and can fall back to null, so a flag of its own tells whether this is the
    // first scene.
    const bool first = !mSceneSeen;
    mSceneSeen = true;
    mScene = scene;
    auto* race = dynamic_cast<SceneGame*>(scene);
    if (!race) {
        // The first is the lab's own screen.
        if (!first)
            Log::info("convo: the title screen");
        return;
    }
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    Log::info("convo: the race starts: mode %d, track %d, boat %d, %d opponents, guns %s", settings.gamemode,
              settings.trackName, settings.heroRoza ? settings.heroRoza->rozaInfos().rozaType : -1,
              settings.nbOpponent, settings.areGunsEnabled ? "on" : "off");
    mRace = race->gameLayer();
    mRaceOverSeen = false;
    // Chosen anew for each race: without the autopilot or a game layer, the driver of the race
    // before is dropped.
    mDriver = mAutopilot && race->gameLayer() ? RefPtr<Autopilot>(Autopilot::autopilotFor(race->gameLayer()))
                                              : nullptr;
}
