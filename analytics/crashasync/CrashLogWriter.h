#pragma once

#include "analytics/crashasync/crash_async_file.h"
#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_thread_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

// Writes one crash report file: "wkcrash", the version byte 1, then the report message, encoded field by
// field with its lengths from a sizing pass. `init` gathers every fact about the process, the system and
// the machine beforehand, where allocation is allowed; `write` then runs in a signal handler: it allocates
// nothing, locks nothing, and reads only what `init` prepared, the image list and the thread's own state.
//
// Each top-level part goes out whole or not at all. One that would pass the file's limit is left out when
// it is optional (a thread, an image, the exception, the process's facts), so that the report loses only
// the parts that do not fit; room is always kept for the signal part, which every report must have and
// which goes out last. Where a required part does not fit, or a write fails, the report ends there, is
// never whole (the decoder refuses it), and `write` answers CRASH_OUTPUT_ERR.
class CrashLogWriter {
public:
    static constexpr std::size_t kMaxFrames = 512;
    static constexpr std::size_t kMaxExceptionFrames = 512;
    static constexpr std::size_t kUuidSize = 16;

    // What ended the process: the signal, its code and the faulting address, and for a report of a system
    // with Mach exceptions, the exception that stood for it.
    struct Signal {
        int number = 0;
        int code = 0;
        std::uint64_t address = 0;
        bool hasMachException = false;
        std::int32_t machType = 0;
        const std::uint64_t* machCodes = nullptr;
        std::size_t machCodeCount = 0;
    };

    CrashLogWriter() = default;
    CrashLogWriter(const CrashLogWriter&) = delete;
    CrashLogWriter& operator=(const CrashLogWriter&) = delete;

    // Fills the record: the application's identifier and version, the symbol strategy (crash_symbol_strategy
    // bits), whether a person asked for this report, a new report identifier, and the facts of the
    // process, system and machine. CRASH_EINVAL when the process's own facts cannot be read (the record is
    // still usable, without them). Not async-signal-safe.
    int init(const std::string& identifier, const std::string& version, unsigned symbolStrategy,
             bool userRequested);
    // The uncaught exception that ends the process, with the return addresses of its throw when known.
    // Once per record: a second call is a programming error, asserted (a build without assertions keeps
    // the first exception).
    void setException(const std::string& name, const std::string& reason,
                      std::span<const std::uint64_t> returnAddresses = {});
    bool hasException() const { return _hasException; }

    // Writes the report into `file`: every thread of the process by number, the crashed one with its
    // registers and its frames: `crashedFrames` when the caller walked them (by the unwind tables), else
    // frame pointers followed from `crashedState` within its stack (no frames without a state). The calling
    // thread is left out unless it is the crashed thread with a state, since nothing else can read its
    // registers now. The images are those the dynamic linker has loaded at this moment, with what `images`
    // listed of each. CRASH_ESUCCESS, or CRASH_OUTPUT_ERR when a write failed or a required part did not
    // fit.
    // Async-signal-safe.
    int write(pid_t crashedThread, const crash_async_thread_state* crashedState,
              const crash_async_image_list& images, crash_async_file& file, const Signal& signal,
              std::span<const std::uint64_t> crashedFrames = {}) const;
    // Nothing to finish: every byte went through the file.
    bool close() { return true; }
    // Forgets every fact and the exception.
    void free();

    // The names a report gives a signal and its code: this system's names, or "#" and the number.
    // Async-signal-safe: `buffer` (at least 16 bytes) holds a number's text.
    static const char* signalName(int number, char* buffer, std::size_t size);
    static const char* signalCodeName(int number, int code, char* buffer, std::size_t size);

    unsigned symbolStrategy() const { return _symbolStrategy; }
    bool userRequested() const { return _userRequested; }
    const std::string& processName() const { return _processName; }
    const std::string& processPath() const { return _processPath; }
    const std::string& parentProcessName() const { return _parentProcessName; }

private:
    unsigned _symbolStrategy = 0;
    bool _userRequested = false;
    std::uint8_t _uuid[kUuidSize] = {};
    std::string _osVersion;
    std::string _osBuild;
    std::string _model;
    std::uint64_t _cpuType = 0;
    std::uint64_t _cpuSubtype = 0;
    std::uint32_t _processorCount = 0;
    std::uint32_t _logicalProcessorCount = 0;
    std::string _identifier;
    std::string _version;
    std::string _processName;
    std::uint32_t _processID = 0;
    std::string _processPath;
    std::int64_t _startTime = 0;
    std::string _parentProcessName;
    std::uint32_t _parentProcessID = 0;
    bool _native = true;
    bool _hasException = false;
    std::string _exceptionName;
    std::string _exceptionReason;
    std::vector<std::uint64_t> _exceptionFrames;
};
