#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The component's crash capture. With crash reports allowed, a fatal signal (SIGABRT, SIGILL, SIGSEGV,
// SIGFPE, SIGBUS, SIGPIPE, SIGTRAP) or an uncaught C++ exception writes "backtrace.mpack" in the SDK folder
// from inside the handler (see BetaKitCrashWriter.h), and the previous handler then runs as before. The
// handler opens no connection: the next take-off moves the file to "old_crashes/<UUID>.crash.mpack" and
// sends it through the network queue like any queue file, over https (or plain http to this machine).
//
// The handlers are the component's own, beside any other crash reporter of the process: each keeps the
// other's handler as its previous one.

// At take-off (and for the option "reinstallCrashHandlers"), when the service takes crash reports: the
// handlers, with an alternate signal stack of 128 KiB for the first thread that installs them and one of
// its own for every thread the platform starts (crash_async_thread_stack.h). False when
// nothing was installed (not allowed, or a cache path too long for the handlers' buffers, which is logged).
bool bk_install_crash_handlers();
// Moves "backtrace.mpack", if any, to "old_crashes" under a fresh UUID name.
void bk_move_crash_file();
// At take-off: moves the crash file away, then sends up to eleven old crash files (or deletes them, when
// crashes may not be sent or an older build marked them sent).
void bk_send_old_crashes();

void bk_signal_handler(int signo, siginfo_t* information, void* context);
void bk_exception_handler();
// Every handled signal back to its default action (reset), or to the action kept at installation.
void bk_restore_signal_handlers(bool reset);
bool bk_set_signal_handler(int signo, void (*handler)(int, siginfo_t*, void*));
// Linux cannot suspend another thread from a signal handler and read it: the other threads run on while
// the file is written, and the file holds the crashing thread's frames only.
void bk_suspend_other_threads();
void bk_resume_other_threads();
// "SIGSEGV" and the like, by this system's numbers; "SIG<number>" beyond the table.
const char* bk_signal_name(int signo);

// What a crash file holds at its top, read before it is sent: the marker an older build left, and the
// outer map with the keys of every event in order. Reads any bytes; a damaged file gives what could be
// read before the damage.
struct bk_crash_outline {
    bool markedSent = false;
    bool isMap = false;
    // The outer map was read to its last value, and nothing follows it.
    bool whole = false;
    std::uint32_t pairs = 0;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> eventKeys;
};
bk_crash_outline bk_read_crash_outline(std::span<const std::uint8_t> bytes);
