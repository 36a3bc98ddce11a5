#pragma once

#include "engine/core/time/VLActionInterval.h"

// Skews a node to angles (degrees) the shorter way round. The start of x is taken within half a turn,
// that of y within a whole turn, as the game's menus have always been skewed.
class VLSkewTo : public VLActionInterval {
public:
    VLSkewTo(float duration, float skewX, float skewY)
        : VLActionInterval(duration), _endSkewX(skewX), _endSkewY(skewY) {}
    [[nodiscard]] static VLSkewTo* actionWithDuration(float duration, float skewX, float skewY);

    float startSkewX() const { return _startSkewX; }
    float startSkewY() const { return _startSkewY; }
    float endSkewX() const { return _endSkewX; }
    float endSkewY() const { return _endSkewY; }
    float deltaX() const { return _deltaX; }
    float deltaY() const { return _deltaY; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

protected:
    float _startSkewX = 0, _startSkewY = 0;
    float _endSkewX, _endSkewY;
    float _deltaX = 0, _deltaY = 0;
};

// Skews a node by angles from wherever it stands.
class VLSkewBy : public VLSkewTo {
public:
    VLSkewBy(float duration, float skewX, float skewY)
        : VLSkewTo(duration, skewX, skewY), _skewX(skewX), _skewY(skewY) {}
    [[nodiscard]] static VLSkewBy* actionWithDuration(float duration, float skewX, float skewY);

    float skewX() const { return _skewX; }
    float skewY() const { return _skewY; }

    // Built from the amounts, so that a copy of a running skew skews by as much as the original.
    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    VLSkewBy* reverse() const override;

private:
    float _skewX, _skewY;
};
