#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class DispatchQueue;
}

// What every part of the beta-testing component shares: its folder, its one serial queue and its log.
//
// The folder is the cache directory's "betakit" (made on first use, once per process); every file of the
// component lives in it or below. The queue holds all of the component's state: sessions, events, timers.
const std::string& bk_sdk_cache_folder();
const std::shared_ptr<platform::DispatchQueue>& bk_sdk_queue();
void bk_async(std::function<void()> block);
void bk_sync(const std::function<void()>& block);

// A line for the component's log manager (BKLogManager::log). The component's own lines begin
// "BetaKit: " or, for a host's mistakes, "**BETAKIT WARNING**: ".
void bk_log_string(std::string_view message);
void bk_log_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The most a small record file of the component is read up to: its permissions, a session's times, the
// upgrade version, a device-identifier slot, the queue files' head, each a few hundred bytes.
inline constexpr std::uint64_t kBKMaxRecordFileBytes = 1u << 20;
// Reads a file of the component whole; false when it cannot (errno says why). One larger than `maxBytes`
// is not read at all (errno EFBIG), and a warning names it.
bool bk_read_file(const std::string& path, std::string& out, std::uint64_t maxBytes);
