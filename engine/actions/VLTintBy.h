#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

class VLRGBAProtocol;

// Tints a colour node by channel deltas from its colour at start. Each channel keeps only its low eight
// bits, without clamping (200 + 100 shows as 44): the loading screen's "Touch to Start" changes colour only
// because of that wrap.
class VLTintBy : public VLActionInterval {
public:
    VLTintBy(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue)
        : VLActionInterval(duration), _deltaR(deltaRed), _deltaG(deltaGreen), _deltaB(deltaBlue) {}
    [[nodiscard]] static VLTintBy* actionWithDuration(float duration, std::int16_t deltaRed,
                                                      std::int16_t deltaGreen, std::int16_t deltaBlue);

    std::int16_t deltaR() const { return _deltaR; }
    std::int16_t deltaG() const { return _deltaG; }
    std::int16_t deltaB() const { return _deltaB; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLTintBy* reverse() const override;

private:
    std::int16_t _deltaR, _deltaG, _deltaB;
    std::int16_t _fromR = 0, _fromG = 0, _fromB = 0;
    VLRGBAProtocol* _rgba = nullptr;
};
