/*
 * Plays the start lights as a chain of sprite frames, each replacing the last. startAnim runs one
 * tagged sequence of waits and blocks, and each block plays a higher pitch and calls showLight.
 * stopAnim looks for that tag to learn whether the sequence is still running. init must succeed
 * first, because it loads the sheet that holds the frames.
 */
#include "race/session/LightStartLayer.h"

#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/TerrainAnimation.h"

namespace {

void playLightSound(float pitch) {
    // The lights run silently when no sound player has been created yet.
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, LightStartLayer::kLightsSound, false);
}

} // namespace

LightStartLayer* LightStartLayer::node() {
    auto* layer = newAutoreleased<LightStartLayer>();
    return layer->init() ? layer : nullptr;
}

bool LightStartLayer::init() {
    if (!VLLayerRGBA::init())
        return false;
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(TerrainAnimation::kSheetFrames,
                                                                          TerrainAnimation::kSheetImage);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    showLight("lights_1.png");
    return true;
}

void LightStartLayer::showLight(const std::string& frameName) {
    // The old lamps go before the new frame is looked up. If that frame is missing, no lamps show,
    // though mShownFrame already holds the new name and the layer keeps its former size.
    if (mLightSpi)
        mLightSpi->removeFromParentAndCleanup(true);
    mLightSpi = nullptr;
    mShownFrame = frameName;
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(frameName);
    if (!sprite) {
        platform::Log::error("race: the start light '%s' is missing", frameName.c_str());
        return;
    }
    sprite->setScale(kScale);
    sprite->setAnchorPoint({0, 0});
    addChild(sprite);
    mLightSpi = sprite;
    const CGSize size = sprite->contentSize();
    setContentSize({size.width * kScale, size.height * kScale});
}

float LightStartLayer::startAnim() {
    // A draw of 450 gives d = 0.3: the changes come at 0.5, 1.2 and 1.9 s, and the returned 3d +
    // 1.0 is 1.9 too. The waits below and that sum must change together.
    const float d = delayForDraw(platform::Random::rand());
    VLFiniteTimeAction* sequence = VLSequence::actions({
        VLDelayTime::actionWithDuration(d + 0.2f),
        VLCallBlock::actionWithBlock([this] {
            playLightSound(1.0f);
            showLight("lights_2.png");
        }),
        VLDelayTime::actionWithDuration(d + 0.4f),
        VLCallBlock::actionWithBlock([this] {
            playLightSound(1.5f);
            showLight("lights_3.png");
        }),
        VLDelayTime::actionWithDuration(d + 0.4f),
        VLCallBlock::actionWithBlock([this] {
            playLightSound(2.0f);
            showLight("lights_4.png");
        }),
    });
    sequence->setTag(kSequenceTag);
    runAction(sequence);
    return 3 * d + 1.0f;
}

void LightStartLayer::stopAnim() {
    // The tag must be checked before all actions are stopped, or the running sequence could no
    // longer be found. Lights that have finished, or never started, get no second sound.
    if (getActionByTag(kSequenceTag)) {
        playLightSound(2.0f);
        stopActionByTag(kSequenceTag);
        showLight("lights_4.png");
    }
    unscheduleAllSelectors();
    stopAllActions();
}
