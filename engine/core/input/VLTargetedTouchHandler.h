#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/input/VLTouchHandler.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"

#include <vector>

// The registration of a delegate that sees one touch at a time, with the touches it has claimed. A
// swallowing handler keeps its claimed touches from every handler after it.
class VLTargetedTouchHandler : public VLTouchHandler {
public:
    VLTargetedTouchHandler(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority, bool swallowsTouches);
    [[nodiscard]] static VLTargetedTouchHandler*
    handlerWithDelegate(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority, bool swallowsTouches);

    VLTouchOneByOneDelegate* touchDelegate() const { return _touchDelegate; }
    bool swallowsTouches() const { return _swallowsTouches; }
    void setSwallowsTouches(bool swallows) { _swallowsTouches = swallows; }

    const std::vector<RefPtr<VLTouch>>& claimedTouches() const { return _claimedTouches; }
    bool hasClaimed(const VLTouch* touch) const;
    void claim(VLTouch* touch);
    void unclaim(const VLTouch* touch);

private:
    // Alive as long as the base's retained delegate.
    VLTouchOneByOneDelegate* _touchDelegate;
    bool _swallowsTouches;
    std::vector<RefPtr<VLTouch>> _claimedTouches;
};
