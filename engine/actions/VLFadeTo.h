#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

class VLRGBAProtocol;

// Fades a colour node from its opacity at start to a given one. Targets without colour are left alone.
class VLFadeTo : public VLActionInterval {
public:
    VLFadeTo(float duration, std::uint8_t opacity) : VLActionInterval(duration), _toOpacity(opacity) {}
    [[nodiscard]] static VLFadeTo* actionWithDuration(float duration, std::uint8_t opacity);

    std::uint8_t toOpacity() const { return _toOpacity; }
    std::uint8_t fromOpacity() const { return _fromOpacity; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    std::uint8_t _toOpacity;
    std::uint8_t _fromOpacity = 0;
    VLRGBAProtocol* _rgba = nullptr;
};
