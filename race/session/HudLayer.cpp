#include "race/session/HudLayer.h"

#include "race/actors/RaceLayer.h"

HudLayer* HudLayer::node() {
    auto* hud = newAutoreleased<HudLayer>();
    return hud->init() ? hud : nullptr;
}

void HudLayer::setGameRef(RaceLayer* game) {
    mGameRef = game;
}
