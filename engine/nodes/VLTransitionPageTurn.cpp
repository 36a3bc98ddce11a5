/*
 * Turns a scene like a page with a 3D grid action. The direction stored at init decides which
 * scene carries the action, which one lies on top and whether the turn is played in reverse.
 */
#include "engine/nodes/VLTransitionPageTurn.h"

#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLPageTurn3D.h"
#include "engine/actions/VLReverseTime.h"
#include "engine/actions/VLStopGrid.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTransitionSupport.h"

VLTransitionPageTurn* VLTransitionPageTurn::transitionWithDuration(float duration, VLScene* scene,
                                                                   bool backwards) {
    return create<VLTransitionPageTurn>(duration, scene, backwards);
}

bool VLTransitionPageTurn::initWithDuration(float duration, VLScene* scene, bool backwards) {
    _back = backwards;
    return VLTransitionScene::initWithDuration(duration, scene);
}

// The scene that turns has to be the upper one: the incoming scene when going backwards, otherwise
// the outgoing one.
void VLTransitionPageTurn::sceneOrder() {
    setInSceneOnTop(_back);
}

CGSize VLTransitionPageTurn::pageGridSize() {
    const CGSize s = VLDirector::sharedDirector()->winSize();
    // A square window counts as portrait: 320 x 320 gives 12 x 16.
    return s.width > s.height ? CGSize{16, 12} : CGSize{12, 16};
}

VLActionInterval* VLTransitionPageTurn::actionWithSize(CGSize size) {
    VLActionInterval* turn = VLPageTurn3D::actionWithDuration(duration(), size);
    // Laying a page down is the same turn run from its end to its start.
    return _back ? VLReverseTime::actionWithAction(turn) : turn;
}

void VLTransitionPageTurn::onEnter() {
    VLTransitionScene::onEnter();
    VLActionInterval* action = actionWithSize(pageGridSize());
    if (!_back) {
        vlRunOnOutScene(this, VLSequence::actions({action, vlTransitionFinish(this), VLStopGrid::action()}),
                        true);
    } else {
        // Being on top, the incoming scene would cover the outgoing one; it stays hidden until its
        // own sequence shows it just before the turn.
        inScene()->setVisible(false);
        inScene()->runAction(
            VLSequence::actions({VLShow::action(), action, vlTransitionFinish(this), VLStopGrid::action()}));
    }
}
