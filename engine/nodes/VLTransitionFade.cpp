/*
 * Fades through a solid colour: a colour layer above both scenes fades in, the scenes are swapped
 * under it, and it fades out again. The factories lead to the init methods, which store the
 * colour, and onEnter builds the layer and its sequence from it.
 */
#include "engine/nodes/VLTransitionFade.h"

#include "engine/actions/VLCallFunc.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLLayerColor.h"

VLTransitionFade* VLTransitionFade::transitionWithDuration(float duration, VLScene* scene, vlColor3B color) {
    return create<VLTransitionFade>(duration, scene, color);
}

VLTransitionFade* VLTransitionFade::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionFade>(duration, scene);
}

bool VLTransitionFade::initWithDuration(float duration, VLScene* scene) {
    return initWithDuration(duration, scene, vlBLACK);
}

bool VLTransitionFade::initWithDuration(float duration, VLScene* scene, vlColor3B color) {
    if (!VLTransitionScene::initWithDuration(duration, scene))
        return false;
    // Alpha 0 makes the layer start fully transparent: red {255, 0, 0} is stored as {255, 0, 0,
    // 0}.
    _color = {color.r, color.g, color.b, 0};
    return true;
}

void VLTransitionFade::onEnter() {
    VLTransitionScene::onEnter();
    VLLayerColor* layer = VLLayerColor::layerWithColor(_color);
    // Stays hidden until hideOutShowIn runs at the midpoint.
    inScene()->setVisible(false);
    addChild(layer, 2, kSceneFade);
    VLNode* fader = getChildByTag(kSceneFade);
    auto* self = static_cast<VLTransitionScene*>(this);
    // With a duration of 2 the layer is opaque after 1 second, the swap happens then, and finish
    // follows at 2 seconds.
    fader->runAction(
        VLSequence::actions({VLFadeIn::actionWithDuration(duration() / 2),
                             VLCallFunc::actionWithTarget(self, &VLTransitionScene::hideOutShowIn),
                             VLFadeOut::actionWithDuration(duration() / 2),
                             VLCallFunc::actionWithTarget(self, &VLTransitionScene::finish)}));
}

void VLTransitionFade::onExit() {
    VLTransitionScene::onExit();
    removeChildByTag(kSceneFade, true);
}
