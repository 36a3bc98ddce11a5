/*
 * Cross-fades two scenes by drawing each one once into its own window-sized render texture and
 * fading the outgoing picture over the incoming one. onEnter stacks both pictures in a transparent
 * layer and runs the fade on the upper sprite; the same sequence then swaps the scenes and
 * finishes the transition. onExit finds the layer by its tag and removes it.
 */
#include "engine/nodes/VLTransitionCrossFade.h"

#include "engine/actions/VLFadeTo.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionSupport.h"

VLTransitionCrossFade* VLTransitionCrossFade::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionCrossFade>(duration, scene);
}

void VLTransitionCrossFade::onEnter() {
    VLTransitionScene::onEnter();
    const CGSize size = VLDirector::sharedDirector()->winSize();
    VLLayerColor* layer = VLLayerColor::layerWithColor({0, 0, 0, 0});
    auto picture = [&](VLScene* scene, vlBlendFunc blend) {
        VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(int(size.width), int(size.height));
        // Returning the null variable rather than nullptr keeps the lambda's deduced return type
        // the same in both returns.
        if (!texture)
            return texture;
        texture->setPosition({size.width / 2, size.height / 2});
        texture->setAnchorPoint({0.5f, 0.5f});
        texture->sprite()->setAnchorPoint({0.5f, 0.5f});
        // Centred on the texture's anchor, so that the picture covers the window whatever content size the
        // texture node reports.
        texture->sprite()->setPosition(texture->anchorPointInPoints());
        texture->begin();
        if (scene)
            scene->visit();
        texture->end();
        texture->sprite()->setBlendFunc(blend);
        texture->sprite()->setOpacity(255);
        return texture;
    };
    VLRenderTexture* inTexture = picture(inScene(), {GL_ONE, GL_ONE});
    // Added second, so it lies above the incoming picture. Its alpha weighs the blend: at opacity
    // 64 of 255 about a quarter of it remains over three quarters of what is below.
    VLRenderTexture* outTexture = picture(outScene(), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    if (inTexture)
        layer->addChild(inTexture);
    if (outTexture) {
        layer->addChild(outTexture);
        outTexture->sprite()->runAction(
            VLSequence::actions({VLFadeTo::actionWithDuration(duration(), 0), vlTransitionHideOutShowIn(this),
                                 vlTransitionFinish(this)}));
    } else {
        // Without a picture to fade the transition still ends on time.
        runAction(VLSequence::actions({VLDelayTime::actionWithDuration(duration()),
                                       vlTransitionHideOutShowIn(this), vlTransitionFinish(this)}));
    }
    addChild(layer, 2, kSceneFade);
}

void VLTransitionCrossFade::onExit() {
    // The layer holds both pictures, so removing it takes them along.
    removeChildByTag(kSceneFade, true);
    VLTransitionScene::onExit();
}
