#pragma once

#include "engine/actions/VLActionInstant.h"

// Switches the node's grid off: the node is drawn plainly again.
class VLStopGrid : public VLActionInstant {
public:
    [[nodiscard]] static VLStopGrid* action();
    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
};

// Lets the next `times` grid actions on the node carry on from the grid's current mesh, so effects pile up.
class VLReuseGrid : public VLActionInstant {
public:
    explicit VLReuseGrid(int times) : _times(times) {}
    [[nodiscard]] static VLReuseGrid* actionWithTimes(int times);

    int times() const { return _times; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;

private:
    int _times;
};
