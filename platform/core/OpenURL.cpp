/*
 * Checks a web address and passes it either to an installed replacement or to xdg-open through
 * SystemLauncher. The check comes first in openURL, so neither receiver sees a refused address.
 * The replacement is shared state behind its own mutex.
 */
#include "platform/core/OpenURL.h"

#include "platform/core/Log.h"
#include "platform/core/SystemLauncher.h"

#include <mutex>
#include <string_view>

namespace platform {

namespace {

constexpr const char* kOpener = "xdg-open";

std::mutex& openerLock() {
    static std::mutex lock;
    return lock;
}

URLOpener& installedOpener() {
    static URLOpener opener;
    return opener;
}

} // namespace

bool isOpenableURL(const std::string& url) {
    const std::string_view text = url;
    std::size_t scheme = 0;
    if (text.starts_with("https://"))
        scheme = 8;
    else if (text.starts_with("http://"))
        scheme = 7;
    if (scheme == 0 || text.size() == scheme)
        return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as a control character.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

void setURLOpener(URLOpener opener) {
    std::lock_guard lock(openerLock());
    installedOpener() = std::move(opener);
}

bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        Log::error("open URL: refused '%s': only http and https addresses are opened", url.c_str());
        return false;
    }
    URLOpener recorder;
    {
        // Copied out so that the call runs without the lock and may itself call setURLOpener.
        std::lock_guard lock(openerLock());
        recorder = installedOpener();
    }
    if (recorder)
        return recorder(url);
    const std::string opener = SystemLauncher::findOnPath(kOpener);
    if (opener.empty()) {
        Log::info("open URL: no %s on this machine; the address is %s", kOpener, url.c_str());
        return false;
    }
    if (!SystemLauncher::launch(opener, {opener, url}))
        return false;
    Log::info("open URL: %s", url.c_str());
    return true;
}

} // namespace platform
