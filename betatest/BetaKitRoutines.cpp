/*
 * Gives the beta-testing component one folder, one serial queue, one log path and a bounded file
 * read. The folder and queue are function-local statics, built on the first call and handed out by
 * reference from then on. Both bk_async and bk_sync go through that queue, and formatted lines
 * become plain text before they reach BKLogManager.
 */
#include "betatest/BetaKitRoutines.h"

#include "betatest/BKLogManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

const std::string& bk_sdk_cache_folder() {
    static const std::string folder = [] {
        std::string path = platform::Paths::cacheDir() + "/betakit";
        ::mkdir(path.c_str(), 0755);
        return path;
    }();
    return folder;
}

const std::shared_ptr<platform::DispatchQueue>& bk_sdk_queue() {
    static const std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::serial("net.wakeloop.betakit");
    return queue;
}

void bk_async(std::function<void()> block) {
    bk_sdk_queue()->async(std::move(block));
}

void bk_sync(const std::function<void()>& block) {
    bk_sdk_queue()->sync(block);
}

void bk_log_string(std::string_view message) {
    BKLogManager::sharedManager().log(message);
}

void bk_log_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The measuring pass uses up `arguments`, so the writing pass needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string message;
    if (length > 0) {
        // The extra byte holds vsnprintf's terminating null and is cut off afterwards: "ab" has
        // length 2 and needs a buffer of 3.
        message.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(message.data(), message.size(), format, again);
        message.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    bk_log_string(message);
}

bool bk_read_file(const std::string& path, std::string& out, std::uint64_t maxBytes) {
    std::string why;
    if (platform::AtomicFile::read(path, out, &why, maxBytes))
        return true;
    if (errno == EFBIG) {
        platform::Log::warning("beta-testing file %s is not read (%s)", path.c_str(), why.c_str());
        // Logging may change errno, which has to tell the caller why the read failed.
        errno = EFBIG;
    }
    return false;
}
