/*
 * Builds an autoreleased node sized to the director's window, centre-anchored; the factory returns
 * null if init() fails.
 */
#include "engine/nodes/VLScene.h"

#include "engine/core/scene/VLDirector.h"

VLScene* VLScene::node() {
    auto* scene = newAutoreleased<VLScene>();
    return scene->init() ? scene : nullptr;
}

bool VLScene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(VLDirector::sharedDirector()->winSize());
    return true;
}
