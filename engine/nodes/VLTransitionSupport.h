#pragma once

#include "engine/actions/VLCallFunc.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLTransitionScene.h"

// What the transition variants share: the call of finish that ends their sequences, and the outgoing scene's
// part, which still ends the transition when nothing was running to move out.

inline VLCallFunc* vlTransitionFinish(VLTransitionScene* transition) {
    return VLCallFunc::actionWithTarget(transition, &VLTransitionScene::finish);
}

inline VLCallFunc* vlTransitionHideOutShowIn(VLTransitionScene* transition) {
    return VLCallFunc::actionWithTarget(transition, &VLTransitionScene::hideOutShowIn);
}

// Runs the outgoing scene's action. Without an outgoing scene, a part that would have ended the transition
// is replaced by a wait of the same length and the finish, so that the transition never hangs with touches
// off.
inline void vlRunOnOutScene(VLTransitionScene* transition, VLFiniteTimeAction* action, bool endsTransition) {
    if (VLScene* out = transition->outScene())
        out->runAction(action);
    else if (endsTransition)
        transition->runAction(VLSequence::actions(
            {VLDelayTime::actionWithDuration(action->duration()), vlTransitionFinish(transition)}));
}
