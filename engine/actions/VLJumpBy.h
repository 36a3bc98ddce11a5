#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

// Moves a node by a distance in a number of hops, each a parabola reaching `height` above the straight
// line at its middle. Adds up with other position actions as a move does.
class VLJumpBy : public VLActionInterval {
public:
    VLJumpBy(float duration, CGPoint delta, float height, std::uint32_t jumps)
        : VLActionInterval(duration), _delta(delta), _height(height), _jumps(jumps) {}
    [[nodiscard]] static VLJumpBy* actionWithDuration(float duration, CGPoint delta, float height,
                                                      std::uint32_t jumps);

    CGPoint delta() const { return _delta; }
    float height() const { return _height; }
    std::uint32_t jumps() const { return _jumps; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLJumpBy* reverse() const override;

protected:
    CGPoint _delta;
    float _height;
    std::uint32_t _jumps;

private:
    CGPoint _startPosition;
    CGPoint _previousPos;
};

// Jumps a node to a point; the distance is measured at each start, from the destination kept apart, so a
// second run or a copy still lands on the destination.
class VLJumpTo : public VLJumpBy {
public:
    VLJumpTo(float duration, CGPoint position, float height, std::uint32_t jumps)
        : VLJumpBy(duration, position, height, jumps), _endPosition(position) {}
    [[nodiscard]] static VLJumpTo* actionWithDuration(float duration, CGPoint position, float height,
                                                      std::uint32_t jumps);

    CGPoint endPosition() const { return _endPosition; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // A jump to the negated distance of the last start, as the game has always had it.
    VLJumpTo* reverse() const override;

private:
    CGPoint _endPosition;
};
