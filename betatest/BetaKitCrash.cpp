#include "betatest/BetaKitCrash.h"

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/crashasync/crash_async_thread_stack.h"
#include "analytics/crashasync/crash_async_thread_state.h"
#include "analytics/crashasync/crash_async_unwind.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BKMessagePackReader.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BetaKitCrashWriter.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/PlistFile.h"
#include "platform/core/Uuid.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The signals whose previous handlers are kept and called after the file is written; SIGTRAP is handled
// without keeping one.
constexpr int kKeptSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr std::size_t kKeptCount = sizeof kKeptSignals / sizeof kKeptSignals[0];
constexpr std::size_t kAlternateStackSize = 131072;
constexpr std::size_t kMaxExceptionFrames = 128;
constexpr std::size_t kMaxOldCrashesPerStart = 11;

// Set at installation (where allocation is allowed), read in the handlers.
bk_crash_context gContext;
char gCrashPath[bk_crash_context::kPathCapacity + 32] = {};
struct sigaction gKept[kKeptCount] = {};
bool gHasKept[kKeptCount] = {};
std::terminate_handler gKeptTerminate = nullptr;
alignas(16) std::byte gAlternateStack[kAlternateStackSize];
std::atomic<pid_t> gAlternateStackThread{0};
// The thread writing the crash file, 0 until a crash.
std::atomic<pid_t> gCrashingThread{0};

pid_t currentThread() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool isOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == &bk_signal_handler;
}

// A handler that runs code: not the default, not ignore, not an error value, and not ours.
bool isRealHandler(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO)
        return action.sa_sigaction != nullptr && !isOurs(action);
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN && action.sa_handler != SIG_ERR;
}

// Claims the crash for this thread. A thread already writing that comes back here (a chained handler that
// leads back to ours) goes no further; another thread waits for the writer to end the process.
bool claimCrash() {
    const pid_t self = currentThread();
    pid_t expected = 0;
    if (gCrashingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected == self)
        return false;
    for (;;) {
        const timespec second{1, 0};
        ::nanosleep(&second, nullptr);
    }
}

// The fault's trap number, error code and address, as the context holds them.
void exceptionState(const ucontext_t* context, const siginfo_t* information, std::uint64_t state[3]) {
    state[0] = state[1] = 0;
    state[2] = information ? reinterpret_cast<std::uintptr_t>(information->si_addr) : 0;
    if (!context)
        return;
#if defined(__x86_64__)
    state[0] = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_TRAPNO]);
    state[1] = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_ERR]);
    state[2] = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_CR2]);
#elif defined(__aarch64__)
    // The syndrome is a record of the context's reserved space, when the kernel gave one.
    const auto* reserved = context->uc_mcontext.__reserved;
    for (std::size_t at = 0; at + sizeof(_aarch64_ctx) <= sizeof context->uc_mcontext.__reserved;) {
        const auto* head = reinterpret_cast<const _aarch64_ctx*>(reserved + at);
        if (head->magic == 0 || head->size == 0)
            break;
        if (head->magic == ESR_MAGIC) {
            const std::uint64_t esr = reinterpret_cast<const esr_context*>(head)->esr;
            state[0] = esr >> 26;
            state[1] = esr;
            break;
        }
        at += head->size;
    }
    state[2] = context->uc_mcontext.fault_address;
#endif
}

void callKeptHandler(int signo, siginfo_t* information, void* context) {
    for (std::size_t i = 0; i < kKeptCount; ++i) {
        if (kKeptSignals[i] != signo || !gHasKept[i])
            continue;
        const struct sigaction& kept = gKept[i];
        if (kept.sa_flags & SA_SIGINFO)
            kept.sa_sigaction(signo, information, context);
        else
            kept.sa_handler(signo);
    }
}

void writeTail(int fd, const crash_async_thread_state* registers, const std::uint64_t exception[3]) {
    bk_fd_write_string(fd, "register_state");
    bk_write_registers(fd, registers, exception);
    bk_fd_write_string(fd, "image_list");
    bk_write_images(fd, gContext.images);
    bk_write_session_end(fd, gContext.cacheFolder);
}

// -- the uncaught exception

struct ExceptionCrash {
    std::string reason;
    std::uint64_t addresses[kMaxExceptionFrames] = {};
    std::size_t count = 0;
};

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? readable.get() : name;
}

// The reason: what() of a standard exception, else the exception's type.
std::string currentReason() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "std::terminate was called without an exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return "an exception of type " + (type ? demangled(type->name()) : std::string("unknown"));
    }
}

int writeExceptionCrash(crash_async_thread_state* state, void* data) {
    const auto* crash = static_cast<const ExceptionCrash*>(data);
    const int fd = bk_open_crash_file(gCrashPath, gContext);
    bk_write_threads(fd, gContext, crash->addresses, crash->count, state);
    bk_fd_write_string(fd, "crashtype");
    bk_fd_write_string(fd, "exception");
    bk_fd_write_string(fd, "exception");
    bk_fd_write_raw(fd, crash->reason.data(), crash->reason.size());
    const std::uint64_t noException[3] = {};
    writeTail(fd, state, noException);
    if (fd >= 0)
        ::close(fd);
    return 0;
}

// -- old crashes

std::string rawText(const bk_mp_reader& reader) {
    return reader.kind == bk_mp_kind::raw
               ? std::string(reinterpret_cast<const char*>(bk_mp_raw_bytes(&reader)), reader.length)
               : std::string();
}

} // namespace

const char* bk_signal_name(int signo) {
    switch (signo) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGILL:
        return "SIGILL";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGKILL:
        return "SIGKILL";
    case SIGUSR1:
        return "SIGUSR1";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGUSR2:
        return "SIGUSR2";
    case SIGPIPE:
        return "SIGPIPE";
    case SIGALRM:
        return "SIGALRM";
    case SIGTERM:
        return "SIGTERM";
    case SIGCHLD:
        return "SIGCHLD";
    case SIGCONT:
        return "SIGCONT";
    case SIGSTOP:
        return "SIGSTOP";
    case SIGTSTP:
        return "SIGTSTP";
    case SIGTTIN:
        return "SIGTTIN";
    case SIGTTOU:
        return "SIGTTOU";
    case SIGURG:
        return "SIGURG";
    case SIGXCPU:
        return "SIGXCPU";
    case SIGXFSZ:
        return "SIGXFSZ";
    case SIGVTALRM:
        return "SIGVTALRM";
    case SIGPROF:
        return "SIGPROF";
    case SIGWINCH:
        return "SIGWINCH";
    case SIGIO:
        return "SIGIO";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "SIG?";
    }
}

bool bk_set_signal_handler(int signo, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(signo, &action, nullptr) == 0;
}

void bk_restore_signal_handlers(bool reset) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (std::size_t i = 0; i < kKeptCount; ++i)
        ::sigaction(kKeptSignals[i], !reset && gHasKept[i] ? &gKept[i] : &defaultAction, nullptr);
    ::sigaction(SIGTRAP, &defaultAction, nullptr);
}

void bk_suspend_other_threads() {}

void bk_resume_other_threads() {}

void bk_signal_handler(int signo, siginfo_t* information, void* context) {
    if (!claimCrash())
        return;
    const int savedErrno = errno;
    // A second fault while the file is written ends the process with the default action, the file as far
    // as it got.
    bk_restore_signal_handlers(true);
    bk_suspend_other_threads();
    const int fd = bk_open_crash_file(gCrashPath, gContext);
    crash_async_thread_state state;
    const auto* userContext = static_cast<const ucontext_t*>(context);
    const bool haveState = crash_async_thread_state::hostCpuType() != 0 && userContext;
    if (haveState)
        state.initWithContext(*userContext);
    bk_write_threads(fd, gContext, nullptr, 0, haveState ? &state : nullptr);
    bk_fd_write_string(fd, "crashtype");
    bk_fd_write_string(fd, "signal");
    bk_fd_write_string(fd, "signal");
    bk_fd_write_string(fd, bk_signal_name(signo));
    std::uint64_t exception[3];
    exceptionState(userContext, information, exception);
    writeTail(fd, haveState ? &state : nullptr, exception);
    // Closed before the previous handler runs, which may end the process itself.
    if (fd >= 0)
        ::close(fd);
    callKeptHandler(signo, information, context);
    bk_resume_other_threads();
    errno = savedErrno;
    // Blocked while this handler runs: the signal comes again as it returns, to its default action now.
    ::raise(signo);
}

void bk_exception_handler() {
    if (claimCrash()) {
        bk_restore_signal_handlers(true);
        bk_suspend_other_threads();
        // The reason and the frames are read first, where allocating is still allowed: no signal
        // interrupted anything. The stack is whole, as std::terminate runs before any unwinding.
        ExceptionCrash crash;
        crash.reason = currentReason();
        // The crash reporter's walk, from the caller of this handler on; each address one byte back, so
        // that it names the call.
        crash.count = crash_async_unwind_from_caller(crash.addresses, kMaxExceptionFrames);
        for (std::size_t i = 0; i < crash.count; ++i)
            crash.addresses[i] -= 1;
        crash_async_thread_state::capture(&writeExceptionCrash, &crash);
        bk_resume_other_threads();
    }
    if (gKeptTerminate)
        gKeptTerminate();
    std::abort();
}

bool bk_install_crash_handlers() {
    bool allowed = false;
    bk_sync([&] { allowed = BKSessionManager::sharedSessionManager().allowedToSendCrashes(); });
    if (!allowed)
        return false;
    // The take-off installs on the host's thread, the option "reinstallCrashHandlers" on the SDK queue.
    static std::mutex installing;
    const std::lock_guard lock(installing);
    const std::string& cachePath = bk_sdk_cache_folder();
    if (cachePath.size() + 50 >= bk_crash_context::kPathCapacity) {
        bk_log_format("**** BetaKit Error: Could not install crash handlers because cache path is too "
                      "long.\n\ncachePath = \"%s\"",
                      cachePath.c_str());
        return false;
    }
    std::memcpy(gContext.cacheFolder, cachePath.c_str(), cachePath.size() + 1);
    std::snprintf(gCrashPath, sizeof gCrashPath, "%s/backtrace.mpack", cachePath.c_str());
    std::snprintf(gContext.processName, sizeof gContext.processName, "%s", program_invocation_short_name);
    if (!gContext.images) {
        // Made once and never freed: a handler may read it until the process ends.
        auto* images = std::make_unique<crash_async_image_list>().release();
        images->loadLoadedImages(true);
        gContext.images = images;
        // The unwinder loads its tables on first use; that happens here rather than in a crash.
        ExceptionCrash warmUp;
        warmUp.count = crash_async_unwind_from_caller(warmUp.addresses, kMaxExceptionFrames);
    }
    bk_move_crash_file();

    const std::terminate_handler previous = std::set_terminate(&bk_exception_handler);
    if (previous != &bk_exception_handler && !gKeptTerminate)
        gKeptTerminate = previous;

    // A thread's alternate stack is its own: this one serves the first thread that installs, and every
    // thread the host starts through the platform gets one of its own.
    pid_t none = 0;
    if (gAlternateStackThread.compare_exchange_strong(none, currentThread())) {
        stack_t stack{};
        stack.ss_sp = gAlternateStack;
        stack.ss_size = kAlternateStackSize;
        if (::sigaltstack(&stack, nullptr) != 0)
            std::perror("sigaltstack");
    }
    crash_async_thread_stacks_enable();

    for (std::size_t i = 0; i < kKeptCount; ++i) {
        struct sigaction previousAction {};
        ::sigaction(kKeptSignals[i], nullptr, &previousAction);
        // A broken pipe the host chose to ignore is no crash.
        if (kKeptSignals[i] == SIGPIPE && !(previousAction.sa_flags & SA_SIGINFO) &&
            previousAction.sa_handler == SIG_IGN)
            continue;
        bk_set_signal_handler(kKeptSignals[i], &bk_signal_handler);
        if (isRealHandler(previousAction) && !gHasKept[i]) {
            gKept[i] = previousAction;
            gHasKept[i] = true;
        }
    }
    bk_set_signal_handler(SIGTRAP, &bk_signal_handler);
    bk_log_string("BetaKit: Crash Handlers are installed");
    return true;
}

void bk_move_crash_file() {
    const std::string& folder = bk_sdk_cache_folder();
    const std::string crashFile = folder + "/backtrace.mpack";
    std::error_code ec;
    if (!fs::exists(crashFile, ec))
        return;
    const std::string oldCrashes = folder + "/old_crashes";
    fs::create_directories(oldCrashes, ec);
    const std::string moved = oldCrashes + "/" + platform::Uuid::generate() + ".crash.mpack";
    if (::rename(crashFile.c_str(), moved.c_str()) != 0)
        bk_log_format("BetaKit: The crash file could not be moved to %s: %s", moved.c_str(),
                      std::strerror(errno));
}

void bk_send_old_crashes() {
    bk_move_crash_file();
    bool allowed = false;
    bk_sync([&] { allowed = BKSessionManager::sharedSessionManager().allowedToSendCrashes(); });
    std::error_code ec;
    std::size_t handled = 0;
    for (const auto& entry : fs::directory_iterator(bk_sdk_cache_folder() + "/old_crashes", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with("crash.mpack"))
            continue;
        if (handled++ == kMaxOldCrashesPerStart)
            break;
        const std::string path = entry.path().string();
        if (!allowed || !bk_is_unsent(path.c_str())) {
            ::unlink(path.c_str());
            continue;
        }
        // Sent as it is, damaged or not: the service keeps what it can read. One far larger than any request
        // body is no crash file of ours, and is kept aside unread.
        std::string bytes;
        std::string why;
        if (!platform::AtomicFile::read(path, bytes, &why, BKEventManager::kMaxBodyBytes) && errno == EFBIG) {
            platform::PlistFile::setAside(path, "beta-testing crash file", why, "not sent");
            continue;
        }
        const bk_crash_outline outline = bk_read_crash_outline(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        bk_log_format("BetaKit: Sending the crash report %s (%zu bytes%s)", name.c_str(), bytes.size(),
                      outline.whole ? "" : ", damaged");
        bk_async([path] { BKSessionManager::sharedSessionManager().sendOldCrashReport(path); });
    }
}

bk_crash_outline bk_read_crash_outline(std::span<const std::uint8_t> bytes) {
    bk_crash_outline outline;
    if (bytes.size() >= 5 && std::memcmp(bytes.data(), "sent", 5) == 0) {
        outline.markedSent = true;
        return outline;
    }
    bk_mp_reader reader;
    bk_mp_init(&reader, bytes.data(), bytes.size());
    if (bk_mp_next(&reader) != bk_mp_kind::map)
        return outline;
    outline.isMap = true;
    outline.pairs = reader.length;
    for (std::uint32_t pair = 0; pair < outline.pairs; ++pair) {
        if (bk_mp_next(&reader) == bk_mp_kind::invalid)
            return outline;
        const std::string key = rawText(reader);
        outline.keys.push_back(key);
        if (!bk_mp_skip_elements(&reader) || bk_mp_next(&reader) == bk_mp_kind::invalid)
            return outline;
        if (key != "events" || reader.kind != bk_mp_kind::array) {
            if (!bk_mp_skip_elements(&reader))
                return outline;
            continue;
        }
        const std::uint32_t events = reader.length;
        for (std::uint32_t event = 0; event < events; ++event) {
            if (bk_mp_next(&reader) == bk_mp_kind::invalid)
                return outline;
            if (reader.kind != bk_mp_kind::map) {
                if (!bk_mp_skip_elements(&reader))
                    return outline;
                continue;
            }
            std::vector<std::string>& keys = outline.eventKeys.emplace_back();
            const std::uint32_t eventPairs = reader.length;
            for (std::uint32_t item = 0; item < eventPairs; ++item) {
                if (bk_mp_next(&reader) == bk_mp_kind::invalid)
                    return outline;
                keys.push_back(rawText(reader));
                if (!bk_mp_skip_elements(&reader) || bk_mp_next(&reader) == bk_mp_kind::invalid ||
                    !bk_mp_skip_elements(&reader))
                    return outline;
            }
        }
    }
    outline.whole = bk_mp_at_end(&reader);
    return outline;
}
