#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/input/VLTouchAllAtOnceDelegate.h"
#include "engine/core/input/VLTouchHandler.h"

// The registration of a delegate that receives whole sets of touches.
class VLStandardTouchHandler : public VLTouchHandler {
public:
    VLStandardTouchHandler(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority);
    [[nodiscard]] static VLStandardTouchHandler*
    handlerWithDelegate(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority);

    VLTouchAllAtOnceDelegate* touchDelegate() const { return _touchDelegate; }

private:
    // Alive as long as the base's retained delegate.
    VLTouchAllAtOnceDelegate* _touchDelegate;
};
