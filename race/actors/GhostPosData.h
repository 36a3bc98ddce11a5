#pragma once

#include "platform/core/Ref.h"

#include <cstdint>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// One sample of a stored ghost: the boat's x modulo the course length, its y, its rotation in whole degrees
// (16 bits, truncated toward zero) and its time in the lap. Archived under "posx", "posy", "posrot" and
// "postime".
//
// The race records into plain `Value`s in a buffer reserved once, so that recording allocates nothing per
// frame; records of this class exist only while a ghost is archived or read back.
class GhostPosData : public Ref {
public:
    static constexpr const char* kClassName = "GhostPosData";

    struct Value {
        float posX = 0;
        float posY = 0;
        std::int16_t rotation = 0;
        float time = 0;
        friend bool operator==(const Value&, const Value&) = default;
    };

    // Degrees truncated toward zero into 16 bits: 359.9 gives 359 and -0.5 gives 0; what is no number gives
    // 0 and what lies beyond the 16 bits is held at their ends.
    static std::int16_t rotationFrom(float degrees);

    GhostPosData() = default;
    [[nodiscard]] bool initWith(float x, float y, std::int16_t rotation, float time);
    void setData(float x, float y, std::int16_t rotation, float time);

    float posX() const { return mValue.posX; }
    float posY() const { return mValue.posY; }
    float rotation() const { return mValue.rotation; }
    float time() const { return mValue.time; }
    const Value& value() const { return mValue; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased; never null. The rotation keeps the low 16 bits of what was stored.
    static GhostPosData* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    Value mValue;
};
