/*
 * Accepts an archived value as a 32-bit integer only when nothing would be lost, going through a
 * double so that integers and reals share one range check.
 */
#include "career/ArchivedNumber.h"

#include "platform/core/KeyedUnarchiver.h"

#include <cmath>
#include <limits>

std::optional<std::int32_t> ArchivedNumber::wholeNumber(platform::KeyedUnarchiver& coder,
                                                        std::string_view key) {
    return wholeNumber(coder.decode(key));
}

std::optional<std::int32_t> ArchivedNumber::wholeNumber(const platform::PropertyValue& value) {
    using Type = platform::PropertyValue::Type;
    double number = 0;
    if (value.type() == Type::Integer)
        number = double(value.toInteger());
    else if (value.type() == Type::Real && std::isfinite(value.toDouble()) &&
             value.toDouble() == std::trunc(value.toDouble()))
        number = value.toDouble();
    else
        return std::nullopt;
    // A double holds both limits exactly, and converting a number beyond them would be undefined:
    // 2147483647.0 passes, 2147483648.0 gives nothing.
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(number);
}
