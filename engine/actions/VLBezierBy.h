#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLActionInterval.h"

// The end and the two control points of a cubic Bezier path from the node's start.
struct vlBezierConfig {
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

// Moves a node along a cubic Bezier path whose points are relative to its start. Adds up with other
// position actions as a move does.
class VLBezierBy : public VLActionInterval {
public:
    VLBezierBy(float duration, const vlBezierConfig& config) : VLActionInterval(duration), _config(config) {}
    [[nodiscard]] static VLBezierBy* actionWithDuration(float duration, const vlBezierConfig& config);

    const vlBezierConfig& config() const { return _config; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    // The same path run backwards from its end.
    VLBezierBy* reverse() const override;

protected:
    static vlBezierConfig reversed(const vlBezierConfig& config);

    vlBezierConfig _config;
    CGPoint _startPosition;

private:
    CGPoint _previousPosition;
};

// Moves a node along a cubic Bezier path of absolute points.
class VLBezierTo : public VLBezierBy {
public:
    VLBezierTo(float duration, const vlBezierConfig& config)
        : VLBezierBy(duration, config), _toConfig(config) {}
    [[nodiscard]] static VLBezierTo* actionWithDuration(float duration, const vlBezierConfig& config);

    const vlBezierConfig& toConfig() const { return _toConfig; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // Built from the relative path of the last start, as the game has always had it.
    VLBezierTo* reverse() const override;

private:
    vlBezierConfig _toConfig;
};
