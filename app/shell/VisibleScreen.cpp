/*
 * Keeps one screen name for the whole process and logs it when it changes.
 */
#include "app/shell/VisibleScreen.h"

#include "platform/core/Log.h"

#include <utility>

std::string& VisibleScreen::current() {
    static std::string shown;
    return shown;
}

std::string VisibleScreen::enter(std::string_view name) {
    if (current() != name)
        platform::Log::info("screen: %.*s", static_cast<int>(name.size()), name.data());
    // The new string is built before the exchange, so `name` may even view the current one.
    return std::exchange(current(), std::string(name));
}

const std::string& VisibleScreen::name() {
    return current();
}

void VisibleScreen::reset() {
    current().clear();
}
