#pragma once

#include "platform/core/Ref.h"

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// The first record of a stored ghost: the boat type (0-51) that drove it, archived under "btype".
class GhostMetaData : public Ref {
public:
    static constexpr const char* kClassName = "GhostMetaData";

    GhostMetaData() = default;
    [[nodiscard]] bool initWith(int rozaType);
    int rozaType() const { return mRozaType; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased; never null (a missing key reads as boat 0, which the reader of the ghost checks).
    static GhostMetaData* initWithCoder(platform::KeyedUnarchiver& coder);

private:
    int mRozaType = 0;
};
