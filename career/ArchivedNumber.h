#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {
class KeyedUnarchiver;
class PropertyValue;
} // namespace platform

// Reading the career's numbers out of archives that come from save files and the cloud: a key that is
// missing or holds anything but a whole number in the 32-bit range gives nothing, so that a caller can
// tell a stored 0 from damage, which the unarchiver's own lenient reads cannot.
class ArchivedNumber {
public:
    ArchivedNumber() = delete;

    // An integer, or a real without a fraction, within the 32-bit range.
    static std::optional<std::int32_t> wholeNumber(platform::KeyedUnarchiver& coder, std::string_view key);
    static std::optional<std::int32_t> wholeNumber(const platform::PropertyValue& value);
};
