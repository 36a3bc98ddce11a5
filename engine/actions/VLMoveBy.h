#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLActionInterval.h"

// Moves a node by a distance. Position actions add up: whatever moved the node since the last update
// (another action, the game) is carried into the start point, so two moves on one node combine.
class VLMoveBy : public VLActionInterval {
public:
    VLMoveBy(float duration, CGPoint delta) : VLActionInterval(duration), _positionDelta(delta) {}
    [[nodiscard]] static VLMoveBy* actionWithDuration(float duration, CGPoint delta);

    CGPoint positionDelta() const { return _positionDelta; }
    // A kept move is pointed anew before it runs again.
    void setPositionDelta(CGPoint delta) { _positionDelta = delta; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLMoveBy* reverse() const override;

protected:
    CGPoint _positionDelta;

private:
    CGPoint _startPos;
    CGPoint _previousPos;
};

// Moves a node to a point; the distance is measured at each start.
class VLMoveTo : public VLMoveBy {
public:
    VLMoveTo(float duration, CGPoint position) : VLMoveBy(duration, {}), _endPosition(position) {}
    [[nodiscard]] static VLMoveTo* actionWithDuration(float duration, CGPoint position);

    CGPoint endPosition() const { return _endPosition; }
    void setEndPosition(CGPoint position) { _endPosition = position; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // A move to the negated distance of the last start, as the game has always had it.
    VLMoveTo* reverse() const override;

private:
    CGPoint _endPosition;
};
