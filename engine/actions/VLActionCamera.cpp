/*
 * Records a node's camera position at each start, for derived actions to move the camera from.
 */
#include "engine/actions/VLActionCamera.h"

#include "engine/actions/VLReverseTime.h"
#include "engine/core/scene/VLCamera.h"
#include "engine/core/scene/VLNode.h"

VLActionCamera* VLActionCamera::actionWithDuration(float duration) {
    return newAutoreleased<VLActionCamera>(duration);
}

RefPtr<VLAction> VLActionCamera::copy() const {
    // Makes a plain VLActionCamera with the same duration, without the recorded vectors; a derived
    // action has to override this to copy as its own type.
    return RefPtr<VLActionCamera>::make(duration());
}

void VLActionCamera::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    VLNode* node = targetNode();
    // Without a node the vectors keep their earlier values, zero at first.
    if (!node)
        return;
    const VLCamera* camera = node->camera();
    camera->centerX(&_centerXOrig, &_centerYOrig, &_centerZOrig);
    camera->eyeX(&_eyeXOrig, &_eyeYOrig, &_eyeZOrig);
    camera->upX(&_upXOrig, &_upYOrig, &_upZOrig);
}

VLActionInterval* VLActionCamera::reverse() const {
    // The cast is needed because reverse() is const while the wrapper takes a mutable action.
    return VLReverseTime::actionWithAction(const_cast<VLActionCamera*>(this));
}
