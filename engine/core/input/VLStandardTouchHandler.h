#pragma once

#include "engine/core/input/VLTouchAllAtOnceDelegate.h"
#include "engine/core/input/VLTouchHandler.h"

// The registration of a delegate that receives whole sets of touches.
class VLStandardTouchHandler : public VLTouchHandler {
public:
    // The delegate must implement VLTouchAllAtOnceDelegate.
    VLStandardTouchHandler(Ref* delegate, int priority);
    static VLStandardTouchHandler* handlerWithDelegate(Ref* delegate, int priority);

    VLTouchAllAtOnceDelegate* touchDelegate() const { return _touchDelegate; }

private:
    VLTouchAllAtOnceDelegate* _touchDelegate;
};
