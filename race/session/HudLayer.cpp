#include "race/session/HudLayer.h"

#include "engine/core/scene/VLDirector.h"
#include "race/actors/RaceLayer.h"
#include "race/session/LightStartLayer.h"

HudLayer* HudLayer::node() {
    auto* hud = newAutoreleased<HudLayer>();
    return hud->init() ? hud : nullptr;
}

HudLayer::HudLayer() = default;
HudLayer::~HudLayer() = default;

void HudLayer::setGameRef(RaceLayer* game) {
    mGameRef = game;
}

void HudLayer::showLight() {
    if (mLightLayer)
        return;
    LightStartLayer* lights = LightStartLayer::node();
    if (!lights)
        return;
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    const CGSize size = lights->contentSize();
    lights->setPosition({screen.width * kLightX, screen.height - size.height - screen.height * 0.1f});
    addChild(lights, 10);
    mLightLayer = lights;
}

float HudLayer::startLightCountdown() {
    if (!mLightLayer)
        showLight();
    return mLightLayer ? mLightLayer->startAnim() : 1.0f;
}

void HudLayer::hideLight() {
    if (!mLightLayer)
        return;
    mLightLayer->stopAnim();
    mLightLayer->removeFromParentAndCleanup(true);
    mLightLayer = nullptr;
}
