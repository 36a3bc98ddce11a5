#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

// Blinks a node a number of times: each blink hides it for the first half of its slice and shows it for
// the second. At the end the node has the visibility it had at the start, whatever the count.
class VLBlink : public VLActionInterval {
public:
    VLBlink(float duration, std::uint32_t blinks) : VLActionInterval(duration), _times(blinks) {}
    [[nodiscard]] static VLBlink* actionWithDuration(float duration, std::uint32_t blinks);

    std::uint32_t times() const { return _times; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    VLBlink* reverse() const override;

private:
    std::uint32_t _times;
    bool _originalState = true;
};
