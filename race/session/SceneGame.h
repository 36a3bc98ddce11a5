#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"
#include "race/session/RaceScenes.h"

class GameLayer;
class HudLayer;

// The scene of one race: the race layer under its HUD. Every race start, retry and restart makes a new one
// from the race settings; nothing of a race outlives it.
class SceneGame : public VLScene {
public:
    // Autoreleased; null (with a log line) when the race cannot be built, so that nothing runs a
    // half-built race.
    [[nodiscard]] static SceneGame* scene();
    // The same, with where its pause menu and end-race screen lead.
    [[nodiscard]] static SceneGame* scene(RaceScenes scenes);

    SceneGame();
    ~SceneGame() override;
    [[nodiscard]] bool init() override;
    // Quiets the sounds of the last screen, lets the former race's shared batches go, and builds the HUD and
    // the race layer.
    [[nodiscard]] bool load();
    // The batches the boats, their shots, the course and the sky share across races.
    static void cleanBatchNodes();

    // Saves the story record to disk, then starts the track's music paused until the start.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    GameLayer* gameLayer() const { return mGameLayer.get(); }
    HudLayer* hudLayer() const { return mHudLayer.get(); }

private:
    void saveStoryRecord();

    RefPtr<GameLayer> mGameLayer;
    RefPtr<HudLayer> mHudLayer;
    RaceScenes mScenes = RaceScenes::standard();
};
