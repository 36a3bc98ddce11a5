#pragma once

class VLActionInterval;

// Transitions that pass their main interval action through easeActionWithAction before running it; a
// subclass changes the easing by overriding that one operation.
class VLTransitionEaseScene {
public:
    virtual VLActionInterval* easeActionWithAction(VLActionInterval* action) = 0;

protected:
    VLTransitionEaseScene() = default;
    ~VLTransitionEaseScene() = default;
};
