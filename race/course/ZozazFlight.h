#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

class VLRGBAProtocol;

// One of the two actions of a pixel's flight: its move (to its home, or off by a distance, eased in or not)
// or its look (a fade-out, or a wait and a return to full size). A pixel keeps its pair for good and aims it
// anew for every flight, so that hits, explosions and revivals make no actions mid-race. Each kind steps
// exactly as the engine's move, ease-in, fade-out and wait-then-scale actions do, in the same arithmetic,
// so a pixel lands where and when it would with those.
class ZozazFlight : public VLActionInterval {
public:
    ZozazFlight() : VLActionInterval(1) {}

    // To a point, the distance measured at the start.
    void aimMoveTo(float duration, CGPoint end);
    // By a distance; a rate above 0 eases the move in (progress to that power).
    void aimMoveBy(float duration, CGPoint delta, float easeInRate);
    void aimFadeOut(float duration);
    // Waits, then scales to 1 from the scale of that moment.
    void aimScaleToOneAfter(float wait, float duration);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    enum class Kind : std::uint8_t { MoveTo, MoveBy, FadeOut, ScaleAfterWait };

    void aim(Kind kind, float duration);

    Kind _kind = Kind::MoveBy;
    // Moves.
    CGPoint _end;
    CGPoint _delta;
    CGPoint _startPos;
    CGPoint _previousPos;
    float _easeInRate = 0;
    // Fades.
    VLRGBAProtocol* _rgba = nullptr;
    // The wait and the scale after it.
    float _wait = 0;
    float _scaleDuration = 0;
    float _split = 0;
    float _startScaleX = 1;
    float _startScaleY = 1;
    float _deltaScaleX = 0;
    float _deltaScaleY = 0;
    bool _scaling = false;
};
