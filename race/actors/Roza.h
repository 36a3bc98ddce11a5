#pragma once

#include "app/shell/RacerInfo.h"
#include "platform/core/RefPtr.h"
#include "race/course/ZozazTmxObject.h"

#include <string>

class RozaStats;

// A racing boat's pixel body, built from its type's map, with the boat record it was built from; and the
// conversions between the readable stats of the menus (0-100) and the values the boats' motion uses.
class Roza : public ZozazTmxObject, public RacerInfo::RozaRef {
public:
    // Autoreleased; null (with a log line) when the record names no map or the map cannot be built.
    [[nodiscard]] static Roza* rozaWithRozaStats(RozaStats* stats);
    [[nodiscard]] static Roza* rozaWithRozaType(int type);

    [[nodiscard]] bool initWithRozaStats(RozaStats* stats);
    [[nodiscard]] bool initWithRozaType(int type);

    RozaStats* stats() const override { return mStats.get(); }

    // ---- Readable stats (0-100) and physics values

    static float convertAccelToPhys(float v) { return v / 100 * 2.5f + 2.5f; }
    static float convertAccelToReadable(float p) { return (p - 2.5f) / 2.5f * 100; }
    static float convertBrakingToPhys(float v) { return v / 100 * -8 - 6; }
    static float convertBrakingToReadable(float p) { return (p + 6) * -0.125f * 100; }
    static float convertDownForceToPhys(float v) { return v / 100 * 30 + 10; }
    static float convertDownForceToReadable(float p) { return (p - 10) / 30 * 100; }
    static float convertDiveForceToPhys(float v) { return v / 100 * -6 - 6; }
    static float convertDiveForceToReadable(float p) { return (p + 6) / -6 * 100; }
    static float convertTopSpeedToPhys(float v) { return v / 100 * 4 + 18; }
    static float convertTopSpeedToReadable(float p) { return (p - 18) * 0.25f * 100; }

    // ---- Boat types

    // Any boat type, 0-51, from the shared random source.
    static int getRandomRoza();
    // A type one or two steps above or below the race settings' boat (0 without one), kept within 0-51: an
    // opponent's boat near the player's.
    static int getRandomRozaWithinRange();
    // The card of a class bit (1 C, 2 B, 4 A, 8 S); "" for anything else.
    static std::string smallCardImgForClass(int rozaClass);
    static std::string largeCardImgForClass(int rozaClass);

private:
    RefPtr<RozaStats> mStats;
};
