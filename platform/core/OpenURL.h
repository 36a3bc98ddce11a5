#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens a web address the way the desktop opens one: the desktop's URL opener ("xdg-open", found on PATH)
// is started detached, so the game neither waits for it nor leaves a finished child behind. Only http and
// https addresses without spaces or control characters are handed on, so nothing from a menu can make the
// opener run a file or a script. Without an opener the address is logged and nothing else happens.
//
// False when the address was refused or no opener could be started (logged either way).
bool openURL(const std::string& url);

// Whether openURL would hand the address on: http or https, and a printable address without spaces.
bool isOpenableURL(const std::string& url);

// Tests put a recorder in the desktop opener's place; its answer is openURL's. Refused addresses never reach
// it. Null brings the desktop's opener back.
using URLOpener = std::function<bool(const std::string& url)>;
void setURLOpener(URLOpener opener);

} // namespace platform
