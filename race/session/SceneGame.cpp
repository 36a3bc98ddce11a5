#include "race/session/SceneGame.h"

#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/Log.h"
#include "race/actors/Projectile.h"
#include "race/actors/Ship.h"
#include "race/course/Sky.h"
#include "race/course/Terrain.h"
#include "race/course/TerrainAnimation.h"
#include "race/course/Track.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"

using platform::Log;

SceneGame* SceneGame::scene() {
    return scene(RaceScenes::standard());
}

SceneGame* SceneGame::scene(RaceScenes scenes) {
    auto* scene = newAutoreleased<SceneGame>();
    scene->mScenes = std::move(scenes);
    return scene->init() ? scene : nullptr;
}

SceneGame::SceneGame() = default;

SceneGame::~SceneGame() {
    // The race goes before the batches it shared are let go.
    if (mGameLayer)
        mGameLayer->removeFromParentAndCleanup(true);
    mGameLayer = nullptr;
    mHudLayer = nullptr;
}

bool SceneGame::init() {
    return VLScene::init() && load();
}

bool SceneGame::load() {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stopAllEffectButMenu();
    cleanBatchNodes();
    if (mGameLayer)
        return true;
    mHudLayer = HudLayer::node();
    if (!mHudLayer)
        return false;
    mHudLayer->setRaceScenes(mScenes);
    mGameLayer = GameLayer::layerWithHud(mHudLayer.get());
    if (!mGameLayer) {
        Log::error("SceneGame: no race to show");
        mHudLayer = nullptr;
        return false;
    }
    addChild(mGameLayer.get(), 0);
    addChild(mHudLayer.get(), 1);
    return true;
}

void SceneGame::cleanBatchNodes() {
    Ship::CleanBatchNode();
    Projectile::CleanBatchNode();
    TerrainAnimation::ClearBatchNode();
    Terrain::ClearBatchNode();
    Sky::ClearBatchNode();
}

void SceneGame::onEnter() {
    // Before the layers, so that a screen of its own over the race (the credits) names itself.
    VisibleScreen::enter("race");
    saveStoryRecord();
    if (mGameLayer) {
        WKLSounds::startBackGroundMusic(Track::getMusicForTrack(mGameLayer->getTrackName()), true);
        WKLSounds::pauseBackGroundMusic();
    }
    VLScene::onEnter();
}

void SceneGame::saveStoryRecord() {
    // The flags a licence tip or a conversation raised since the last full save reach the disk before the
    // race, which may end in anything.
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* career = GlobalDataManager::existingInstance();
    if (!career)
        return;
    bool saved = career->saveStoryData();
    saved = CloudUserDefaults::synchronize() && saved;
    if (!saved)
        Log::error("race: the story record could not be saved as the race began");
}

void SceneGame::onEnterTransitionDidFinish() {
    VLScene::onEnterTransitionDidFinish();
    VLTextureCache::sharedTextureCache()->removeUnusedTextures();
}
