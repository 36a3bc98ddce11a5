#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include "analytics/crashasync/CrashLogWriter.h"
#include "analytics/crashasync/TelemetryCrashSignalHandler.h"
#include "analytics/crashasync/crash_async_immortal.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/crashasync/crash_async_thread_stack.h"
#include "analytics/crashasync/crash_async_unwind.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

using platform::Log;

namespace {

constexpr std::array<int, 6> kMonitoredSignals = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};

// What the crash-time code uses, prepared at enable time; the signal handler touches nothing else.
struct CrashTime {
    std::mutex enableMutex;
    bool enableCalled = false;
    // Set once a reporter is wholly enabled: only then are crashes written.
    std::atomic<bool> armed{false};
    // The thread that handles the crash, 0 until one does: another thread that crashes meanwhile waits
    // for it (see claimCrash).
    std::atomic<pid_t> crashingThread{0};
    // One report per process: the first crash writes it, whatever follows (the abort after an uncaught
    // exception) leaves it alone.
    std::atomic<bool> reportWritten{false};
    // That report was written whole; and the post-crash callback ran, once, at the signal after it: an
    // uncaught exception's report is written by the terminate handler, and its callback runs at the abort.
    std::atomic<bool> reportComplete{false};
    std::atomic<bool> callbackCalled{false};
    CrashLogWriter writer;
    char reportPath[PATH_MAX] = {};
    CrashReporterCallbacks callbacks;
    std::terminate_handler previousTerminate = nullptr;
    std::once_flag imagesLoaded;
    crash_async_image_list images;
    // The crashed thread's frames, walked in the handler; off its small stack.
    std::uint64_t frames[CrashLogWriter::kMaxFrames] = {};
};

// The flags are read and set in signal handlers.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

CrashTime& crashTime() {
    // Kept alive to the very end of the process: a crash during the exit's destructors still finds it.
    static crash_async_immortal<CrashTime> state;
    return state.value;
}

// The process's images and their symbols, read once, where allocation is allowed.
const crash_async_image_list& processImages() {
    CrashTime& state = crashTime();
    std::call_once(state.imagesLoaded, [&] { state.images.loadLoadedImages(true); });
    return state.images;
}

pid_t currentThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void setReporterError(CrashReporterError* error, CrashReporterError value) {
    if (error)
        *error = std::move(value);
}

CrashReporterError systemError(int number) {
    return CrashReporterError::localized(CrashReporterError::OperatingSystem, std::strerror(number), number);
}

void describe(std::string* text, const CrashReporterError& error) {
    if (text)
        *text = error.description();
}

// Takes the crash for the calling thread. The same thread passes again (a fault inside its own handler, the
// abort after its uncaught exception's report). Another thread that crashes meanwhile waits here until the
// crash is released or, as a signal's crash always is, ends with the process: ending the process at its own
// crash would cut the report being written, which the decoder then refuses. True when the calling thread
// took it now (and is the one to release it). Async-signal-safe.
bool claimCrash() {
    std::atomic<pid_t>& owner = crashTime().crashingThread;
    const pid_t self = currentThread();
    for (;;) {
        pid_t expected = 0;
        if (owner.compare_exchange_strong(expected, self))
            return true;
        if (expected == self)
            return false;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void releaseCrash() {
    crashTime().crashingThread.store(0);
}

// Opens the pending report and writes it: CRASH_ESUCCESS, CRASH_EINTERNAL when the file cannot be opened
// or closed, else the writer's answer. Async-signal-safe.
int writePendingReport(pid_t crashed, const crash_async_thread_state* state,
                       const CrashLogWriter::Signal& signal, std::span<const std::uint64_t> frames = {}) {
    CrashTime& time = crashTime();
    if (time.reportWritten.exchange(true))
        return CRASH_EINTERNAL;
    const int fd = open(time.reportPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return CRASH_EINTERNAL;
    crash_async_file file(fd, TelemetryCrashReporter::kReportLimit);
    int result = time.writer.write(crashed, state, time.images, file, signal, frames);
    time.writer.close();
    if (!file.close() && result == CRASH_ESUCCESS)
        result = CRASH_EINTERNAL;
    time.reportComplete = result == CRASH_ESUCCESS;
    return result;
}

void restoreDefaultActions() {
    for (const int monitored : kMonitoredSignals) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(monitored, &fallback, nullptr);
    }
}

bool onCrashSignal(int signo, siginfo_t* info, void* uap, void*, const crash_signal_next*) {
    // Never released: this thread ends the process. The actions stay ours while the report is written, so
    // that another thread's crash comes here and waits instead of ending the process under the default
    // action. A fault of this thread inside the report still ends it: the same signal is blocked here, which
    // the kernel answers with the default action, and any other comes back, finds the report taken, and is
    // raised again under its default.
    claimCrash();
    crash_async_thread_state state;
    state.initWithContext(*static_cast<const ucontext_t*>(uap));
    // A signal another process or raise() sent has no faulting address: that field holds the sender.
    const std::uint64_t address = info->si_code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    const CrashLogWriter::Signal signal{signo, info->si_code, address};
    CrashTime& time = crashTime();
    // Walked before the report is opened: the frames of a second crash never overwrite the first's.
    std::span<const std::uint64_t> frames;
    if (!time.reportWritten)
        frames = std::span<const std::uint64_t>(
            time.frames, crash_async_unwind_from_signal(state, time.frames, CrashLogWriter::kMaxFrames));
    writePendingReport(currentThread(), &state, signal, frames);
    // Whatever comes after the report (a fault in the post-crash callback) ends the process at once.
    restoreDefaultActions();
    if (time.reportComplete && time.callbacks.handleSignal && !time.callbackCalled.exchange(true))
        time.callbacks.handleSignal(info, static_cast<ucontext_t*>(uap), time.callbacks.context);
    // Not handled, and no earlier handler either: the default action ends the process by this signal.
    return false;
}

[[noreturn]] void onTerminate() {
    if (std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        std::string reason;
        try {
            throw;
        } catch (const std::exception& exception) {
            reason = exception.what();
        } catch (...) {
        }
        // Nothing caught the exception, so its stack was never unwound: the throw site is still below.
        std::vector<std::uint64_t> frames(CrashLogWriter::kMaxFrames);
        frames.resize(crash_async_unwind_from_caller(frames.data(), frames.size()));
        TelemetryCrashReporter::writeUncaughtExceptionReport(
            type ? TelemetryUtil::demangledTypeName(type->name()) : "unknown", reason, frames);
    }
    if (const std::terminate_handler previous = crashTime().previousTerminate)
        previous();
    std::abort();
}

// A thread asked for its registers: the request's slot, which its signal handler fills and then waits on
// until the report is written, so that its stack stays as the report reads it.
enum RequestPhase : int { kAsked = 0, kCopying = 1, kCopied = 2, kReleased = 3, kAbandoned = 4 };
struct ThreadStateRequest {
    std::atomic<pid_t> target{0};
    std::atomic<int> phase{kReleased};
    ucontext_t context{};
};

ThreadStateRequest& threadStateRequest() {
    static crash_async_immortal<ThreadStateRequest> request;
    return request.value;
}

int threadStateSignal() {
    return SIGRTMIN + 5;
}

void onThreadStateSignal(int, siginfo_t*, void* uap) {
    ThreadStateRequest& request = threadStateRequest();
    int asked = kAsked;
    if (request.target.load() != currentThread() || !request.phase.compare_exchange_strong(asked, kCopying))
        return;
    crash_async_memcpy(&request.context, uap, sizeof request.context);
    request.phase.store(kCopied);
    // Held while the report reads this stack; never longer than a few seconds.
    for (int i = 0; i < 5000 && request.phase.load() == kCopied; ++i) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

// ---- Making

RefPtr<TelemetryCrashReporter> TelemetryCrashReporter::sharedReporter() {
    static std::mutex mutex;
    static RefPtr<TelemetryCrashReporter> shared;
    std::lock_guard lock(mutex);
    if (!shared)
        shared = initWithConfiguration(TelemetryCrashReporterConfig::defaultConfiguration());
    return shared;
}

RefPtr<TelemetryCrashReporter>
TelemetryCrashReporter::initWithConfiguration(const TelemetryCrashReporterConfig& config) {
    return initWithBundle(platform::BundleInfo::main(), config);
}

RefPtr<TelemetryCrashReporter>
TelemetryCrashReporter::initWithBundle(const platform::BundleInfo& bundle,
                                       const TelemetryCrashReporterConfig& config) {
    std::string identifier = bundle.identifier().value_or("");
    if (identifier.empty()) {
        identifier = program_invocation_short_name ? program_invocation_short_name : "";
        if (identifier.empty())
            throw CrashReporterException("Can not determine process identifier or process name");
        Log::warning("[CrashReporter] Warning -- bundle identifier, using process name %s",
                     identifier.c_str());
    }
    std::optional<std::string> version = bundle.version();
    if (!version)
        Log::warning("[CrashReporter] Warning -- bundle version unavailable");
    return RefPtr<TelemetryCrashReporter>::make(std::move(identifier), version.value_or(""), config);
}

TelemetryCrashReporting::Factory TelemetryCrashReporter::factory() {
    return [](int signalHandlerType, int symbolicationStrategy) -> RefPtr<TelemetryCrashReporting> {
        try {
            return initWithConfiguration(TelemetryCrashReporterConfig(
                static_cast<unsigned>(signalHandlerType), static_cast<unsigned>(symbolicationStrategy)));
        } catch (const CrashReporterException& exception) {
            Log::error("%s: %s", exception.name(), exception.what());
            return nullptr;
        }
    };
}

TelemetryCrashReporter::TelemetryCrashReporter(std::string identifier, std::string version,
                                               TelemetryCrashReporterConfig config)
    : _applicationIdentifier(std::move(identifier)), _applicationVersion(std::move(version)),
      _config(config) {
    std::string folder = _applicationIdentifier;
    for (char& c : folder)
        if (c == '/')
            c = '_';
    _crashReportDirectory = platform::Paths::cacheDir() + "/" + kDirectoryName + "/" + folder;
}

// ---- Files

std::string TelemetryCrashReporter::queuedCrashReportDirectory() const {
    return _crashReportDirectory + "/" + kQueuedReportsName;
}

std::string TelemetryCrashReporter::crashReportPath() const {
    return _crashReportDirectory + "/" + kPendingReportName;
}

bool TelemetryCrashReporter::populateCrashReportDirectoryAndReturnError(CrashReporterError* error) const {
    for (const std::string& folder : {_crashReportDirectory, queuedCrashReportDirectory()}) {
        // Each missing level in turn, as 0755.
        for (std::size_t slash = 1; slash != std::string::npos;) {
            slash = folder.find('/', slash + 1);
            const std::string level = folder.substr(0, slash);
            if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
                setReporterError(error, systemError(errno));
                return false;
            }
        }
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            setReporterError(error, systemError(ENOTDIR));
            return false;
        }
    }
    return true;
}

bool TelemetryCrashReporter::hasPendingCrashReport() const {
    // The report of this process's own crash waits for the next run; the dying process, still finishing its
    // analytics, must not take it for the last run's and purge it.
    return access(crashReportPath().c_str(), F_OK) == 0 && !crashTime().reportWritten;
}

std::optional<TelemetryCrashReporting::Data>
TelemetryCrashReporter::loadPendingCrashReportDataAndReturnError(CrashReporterError* error) const {
    // A report is at most kReportLimit: a file many times that size is no report, and is not read.
    static constexpr std::uint64_t kMaxReadBytes = 16 * kReportLimit;
    std::string text;
    std::string why;
    if (!platform::AtomicFile::read(crashReportPath(), text, &why, kMaxReadBytes)) {
        const int number = errno;
        if (number == EFBIG)
            Log::warning("crash reporter: the pending report %s is not read (%s)", crashReportPath().c_str(),
                         why.c_str());
        setReporterError(error, systemError(number));
        return std::nullopt;
    }
    // As they stand, whole or cut short by the crash: the former session carries them in its crash record,
    // and the decoder that reads them refuses a report that is not whole.
    return Data(text.begin(), text.end());
}

bool TelemetryCrashReporter::purgePendingCrashReportAndReturnError(CrashReporterError* error) {
    if (unlink(crashReportPath().c_str()) != 0) {
        setReporterError(error, systemError(errno));
        return false;
    }
    return true;
}

// ---- Enabling

bool TelemetryCrashReporter::enableCrashReporterAndReturnError(CrashReporterError* error) {
    CrashTime& time = crashTime();
    {
        // Once per process: the flag stays set after a failed attempt.
        std::lock_guard lock(time.enableMutex);
        if (time.enableCalled) {
            setReporterError(
                error, CrashReporterError::localized(CrashReporterError::ResourceBusy,
                                                     "A CrashReporter instance has already been enabled"));
            return false;
        }
        time.enableCalled = true;
    }
    if (!populateCrashReportDirectoryAndReturnError(error))
        return false;
    const std::string path = crashReportPath();
    if (path.size() >= sizeof time.reportPath) {
        setReporterError(error, systemError(ENAMETOOLONG));
        return false;
    }
    std::memcpy(time.reportPath, path.c_str(), path.size() + 1);
    processImages();
    // The unwinder sets up its table lookup on first use: here, rather than in a crash.
    std::uint64_t warmUp[4];
    crash_async_unwind_from_caller(warmUp, std::size(warmUp));
    time.writer.init(_applicationIdentifier, _applicationVersion,
                     mapToAsyncSymbolicationStrategy(_config.symbolicationStrategy()), false);

    switch (_config.signalHandlerType()) {
    case TelemetryCrashReporterConfig::kSignalHandlerTypeBSD:
        for (const int signo : kMonitoredSignals) {
            if (!TelemetryCrashSignalHandler::sharedHandler().registerHandlerForSignal(signo, &onCrashSignal,
                                                                                       &time.writer, error))
                return false;
        }
        break;
    case TelemetryCrashReporterConfig::kSignalHandlerTypeMach:
        // No Mach exceptions on this system.
        setReporterError(error, CrashReporterError::localized(CrashReporterError::OperatingSystem,
                                                              "operation not supported", ENOTSUP));
        return false;
    default:
        break;
    }
    // The handlers' stack above serves this thread; every thread the game starts gets one of its own.
    crash_async_thread_stacks_enable();
    time.previousTerminate = std::set_terminate(&onTerminate);
    time.armed = true;
    _enabled = true;
    return true;
}

void TelemetryCrashReporter::setCrashCallbacks(const CrashReporterCallbacks& callbacks) {
    if (_enabled)
        throw CrashReporterException("The crash reporter has alread been enabled");
    crashTime().callbacks = callbacks;
}

bool TelemetryCrashReporter::writeUncaughtExceptionReport(const std::string& name, const std::string& reason,
                                                          std::span<const std::uint64_t> throwFrames) {
    CrashTime& time = crashTime();
    if (!time.armed || time.reportWritten)
        return false;
    // Two threads' exceptions, or an exception and another thread's fault, at once: one report, the first's.
    // Released once it is written, as the abort that follows may wait on what a waiting thread holds.
    const bool claimed = claimCrash();
    struct Release {
        bool claimed;
        ~Release() {
            if (claimed)
                releaseCrash();
        }
    } release{claimed};
    if (time.reportWritten)
        return false;
    time.writer.setException(name, reason, throwFrames);
    struct Write {
        std::span<const std::uint64_t> frames;
    } write{throwFrames};
    return crash_async_thread_state::capture(
               [](crash_async_thread_state* state, void* context) {
                   return writePendingReport(currentThread(), state, CrashLogWriter::Signal{SIGABRT, 0, 0},
                                             static_cast<const Write*>(context)->frames);
               },
               &write) == CRASH_ESUCCESS;
}

// ---- Live reports

std::optional<TelemetryCrashReporting::Data>
TelemetryCrashReporter::generateLiveReportAndReturnError(CrashReporterError* error) {
    return generateLiveReportWithThread(currentThread(), error);
}

std::optional<TelemetryCrashReporting::Data>
TelemetryCrashReporter::generateLiveReportWithThread(pid_t thread, CrashReporterError* error) {
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    if (access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) != 0) {
        setReporterError(error, systemError(ESRCH));
        return std::nullopt;
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string path =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/live_crash_report.XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        const int number = errno;
        setReporterError(error, CrashReporterError::localized(CrashReporterError::OperatingSystem,
                                                              "Failed to create temporary path", number));
        return std::nullopt;
    }
    const crash_async_image_list& images = processImages();
    // One live report at a time: they share the image list's reading buffer and the thread request slot.
    static std::mutex liveReports;
    std::lock_guard liveReport(liveReports);
    CrashLogWriter writer;
    writer.init(_applicationIdentifier, _applicationVersion,
                mapToAsyncSymbolicationStrategy(_config.symbolicationStrategy()), true);
    crash_async_file file(fd, kReportLimit);
    const CrashLogWriter::Signal signal{SIGTRAP, TRAP_TRACE, address};

    struct Write {
        const CrashLogWriter* writer;
        const crash_async_image_list* images;
        crash_async_file* file;
        const CrashLogWriter::Signal* signal;
    } write{&writer, &images, &file, &signal};
    int result = CRASH_ESUCCESS;
    if (thread == currentThread()) {
        result = crash_async_thread_state::capture(
            [](crash_async_thread_state* state, void* context) {
                const auto* w = static_cast<const Write*>(context);
                return w->writer->write(currentThread(), state, *w->images, *w->file, *w->signal);
            },
            &write);
    } else {
        ThreadStateRequest& request = threadStateRequest();
        static std::once_flag installed;
        std::call_once(installed, [] {
            struct sigaction action {};
            action.sa_sigaction = &onThreadStateSignal;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&action.sa_mask);
            sigaction(threadStateSignal(), &action, nullptr);
        });
        request.target = thread;
        request.phase = kAsked;
        bool answered = false;
        if (syscall(SYS_tgkill, getpid(), thread, threadStateSignal()) == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (request.phase.load() != kCopied && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            int asked = kAsked;
            // Too late: a handler that has not begun yet finds the request abandoned.
            if (!request.phase.compare_exchange_strong(asked, kAbandoned))
                while (request.phase.load() == kCopying)
                    std::this_thread::yield();
            answered = request.phase.load() == kCopied;
        }
        crash_async_thread_state state;
        if (answered)
            state.initWithContext(request.context);
        result = writer.write(thread, answered ? &state : nullptr, images, file, signal);
        request.phase = kReleased;
        request.target = 0;
    }
    writer.close();
    const bool closed = file.close();
    std::optional<Data> bytes;
    if (result != CRASH_ESUCCESS || !closed) {
        Log::error("Write failed with error %s",
                   crash_async_error_text(result != CRASH_ESUCCESS ? result : CRASH_OUTPUT_ERR));
        setReporterError(error, CrashReporterError::localized(CrashReporterError::Unknown,
                                                              "Failed to write the crash report to disk"));
    } else {
        std::string text;
        if (platform::AtomicFile::read(path, text))
            bytes.emplace(text.begin(), text.end());
        else
            setReporterError(error,
                             CrashReporterError::localized(CrashReporterError::Unknown,
                                                           "Unable to open live crash report for reading"));
    }
    writer.free();
    if (unlink(path.c_str()) != 0)
        Log::error("Failure occured deleting live crash report: %s", std::strerror(errno));
    return bytes;
}

// ---- What analytics asks of a crash reporter

bool TelemetryCrashReporter::enableCrashReporter(std::string* error) {
    CrashReporterError failure;
    const bool enabled = enableCrashReporterAndReturnError(&failure);
    if (!enabled)
        describe(error, failure);
    return enabled;
}

std::optional<TelemetryCrashReporting::Data>
TelemetryCrashReporter::loadPendingCrashReportData(std::string* error) const {
    CrashReporterError failure;
    std::optional<Data> data = loadPendingCrashReportDataAndReturnError(&failure);
    if (!data)
        describe(error, failure);
    return data;
}

bool TelemetryCrashReporter::purgePendingCrashReport(std::string* error) {
    CrashReporterError failure;
    const bool purged = purgePendingCrashReportAndReturnError(&failure);
    if (!purged)
        describe(error, failure);
    return purged;
}

std::optional<TelemetryCrashReporting::Data> TelemetryCrashReporter::generateLiveReport(std::string* error) {
    CrashReporterError failure;
    std::optional<Data> data = generateLiveReportAndReturnError(&failure);
    if (!data)
        describe(error, failure);
    return data;
}

bool TelemetryCrashReporter::reportUncaughtException(const std::string& name, const std::string& reason) {
    return writeUncaughtExceptionReport(name, reason);
}
