#include "platform/core/OpenURL.h"

#include "platform/core/Log.h"
#include "platform/core/SystemLauncher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts the opener in a grandchild of its own session, reaped at once through the child in between, so
// that it outlives nothing of ours and leaves no zombie. Only async-signal-safe calls run after the fork.
bool launchDetached(const std::string& opener, const std::string& url) {
    const char* argv[] = {opener.c_str(), url.c_str(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        Log::error("open URL: cannot start %s: %s", opener.c_str(), std::strerror(errno));
        return false;
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::error("open URL: cannot start %s", opener.c_str());
        return false;
    }
    return true;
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
    if (!launchDetached(opener, url))
        return false;
    Log::info("open URL: %s", url.c_str());
    return true;
}

} // namespace platform
