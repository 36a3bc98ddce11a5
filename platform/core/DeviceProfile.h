#pragma once

#include <optional>
#include <string>

namespace platform {

// The device the game believes it runs on. The game was laid out for phones and tablets in landscape; on
// Linux the player picks one, and everything that depends on the screen (content scale, art suffixes,
// layouts) asks this profile instead of real hardware.
class DeviceProfile {
public:
    enum class Kind { Phone, Retina, Retina4, Tablet };
    enum class Idiom { Phone = 0, Pad = 1 };

    Kind kind = Kind::Retina;
    std::string name;    // as given to --device
    int widthPoints = 0; // landscape
    int heightPoints = 0;
    float screenScale = 1; // pixels per point of the screen
    Idiom idiom = Idiom::Phone;
    // The system version the game sees, as 0xMMmmpp00; the game's code paths assume a modern system.
    unsigned systemVersion = 0x06010000;

    int widthPixels() const { return static_cast<int>(widthPoints * screenScale); }
    int heightPixels() const { return static_cast<int>(heightPoints * screenScale); }

    static DeviceProfile forKind(Kind kind);
    // "phone", "retina", "retina4" or "tablet".
    static std::optional<DeviceProfile> named(const std::string& name);
    static const char* namesForHelp() { return "phone|retina|retina4|tablet"; }

    // The process-wide profile, as the platform's screen and device objects were.
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
};

} // namespace platform
