/*
 * Holds one ghost sample and moves it in and out of a keyed archive. The four keys written by
 * encodeWithCoder are the ones initWithCoder reads, so both must change together.
 */
#include "race/actors/GhostPosData.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <cmath>
#include <limits>

std::int16_t GhostPosData::rotationFrom(float degrees) {
    if (std::isnan(degrees))
        return 0;
    // The limits are tested before the cast because converting a float outside the 16-bit range is
    // undefined. Infinity passes through trunc unchanged and is caught here too: 40000 gives
    // 32767.
    constexpr float kLow = std::numeric_limits<std::int16_t>::min();
    constexpr float kHigh = std::numeric_limits<std::int16_t>::max();
    const float whole = std::trunc(degrees);
    if (whole <= kLow)
        return std::numeric_limits<std::int16_t>::min();
    if (whole >= kHigh)
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(whole);
}

bool GhostPosData::initWith(float x, float y, std::int16_t rotation, float time) {
    setData(x, y, rotation, time);
    return true;
}

void GhostPosData::setData(float x, float y, std::int16_t rotation, float time) {
    mValue = Value{x, y, rotation, time};
}

void GhostPosData::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeFloat("posx", mValue.posX);
    coder.encodeFloat("posy", mValue.posY);
    coder.encodeInt("posrot", mValue.rotation);
    coder.encodeFloat("postime", mValue.time);
}

GhostPosData* GhostPosData::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto* sample = newAutoreleased<GhostPosData>();
    // Masking in unsigned arithmetic keeps the low 16 bits of a stored number of either sign: -90
    // becomes 0xffa6 and is read back as -90, and 65626 gives 90.
    const auto rotation =
        static_cast<std::uint16_t>(static_cast<std::uint64_t>(coder.decodeInt("posrot")) & 0xffff);
    sample->setData(coder.decodeFloat("posx"), coder.decodeFloat("posy"), static_cast<std::int16_t>(rotation),
                    coder.decodeFloat("postime"));
    return sample;
}
