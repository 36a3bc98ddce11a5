#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

class VLRGBAProtocol;

// Tints a colour node from its colour at start to a given one. Targets without colour are left alone.
class VLTintTo : public VLActionInterval {
public:
    VLTintTo(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : VLActionInterval(duration), _to{red, green, blue} {}
    [[nodiscard]] static VLTintTo* actionWithDuration(float duration, std::uint8_t red, std::uint8_t green,
                                                      std::uint8_t blue);

    vlColor3B to() const { return _to; }
    vlColor3B from() const { return _from; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    vlColor3B _to;
    vlColor3B _from;
    VLRGBAProtocol* _rgba = nullptr;
};
