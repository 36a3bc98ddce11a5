#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"

#include <string>

// One target of a licence target test: where it starts on the course (points), the pixel map it is drawn
// from and its hit points. The race builds the target itself from this record.
class TargetStats : public Ref {
public:
    TargetStats() = default;

    // Stores the three values; never fails.
    [[nodiscard]] bool initWith(CGPoint startPosition, std::string tmxName, float hp);

    CGPoint startPosition() const { return mStartPosition; }
    const std::string& tmxName() const { return mTargetTmx; }
    float hp() const { return mHp; }

private:
    CGPoint mStartPosition{};
    std::string mTargetTmx;
    float mHp = 0;
};
