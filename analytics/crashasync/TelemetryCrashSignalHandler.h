#pragma once

#include "analytics/crashasync/CrashReporterError.h"

#include <csignal>
#include <cstddef>
#include <memory>

struct crash_signal_next;

// A link of the crash-time chain: called with the signal, its information and context, its own context, and
// the rest of the chain (null at the end). True when it handled the signal. Runs in a signal handler on the
// alternate stack: it may call only async-signal-safe functions.
using crash_signal_callback_function = bool (*)(int signo, siginfo_t* info, void* uap, void* context,
                                                const crash_signal_next* next);

struct crash_signal_callback {
    crash_signal_callback_function function = nullptr;
    void* context = nullptr;
};

// The rest of the chain after one link: calling `crash_handler_proceed` with it runs the next link.
struct crash_signal_next {
    bool (*function)(const crash_signal_next* self, int signo, siginfo_t* info, void* uap) = nullptr;
    const void* node = nullptr;
};

// Runs the rest of the chain; not handled when there is none.
bool crash_handler_proceed(const crash_signal_next* next, int signo, siginfo_t* info, void* uap);

// The chain's last link: the rest of the chain first, then the action the signal had before ours: its
// three-argument handler or its plain handler is called (handled), SIG_IGN counts as handled, SIG_DFL or no
// saved action as not handled.
bool crash_forward_to_previous_handlers(int signo, siginfo_t* info, void* uap, void* context,
                                        const crash_signal_next* next);

// The process-wide signal handler of the crash reporter: one action per signal, installed once and kept
// for the life of the process, running on an alternate stack of its own so that a stack overflow can still
// be reported. At a signal it walks the chain of callbacks; when none handled it, the signal is raised once
// more under its default action and ends the process.
class TelemetryCrashSignalHandler {
public:
    static constexpr std::size_t kAlternateStackSize = 65536;
    static constexpr int kActionFlags = SA_ONSTACK | SA_SIGINFO;

    // The shared handler, made on first use (never first used in a signal handler) and never destroyed.
    static TelemetryCrashSignalHandler& sharedHandler();

    TelemetryCrashSignalHandler();
    TelemetryCrashSignalHandler(const TelemetryCrashSignalHandler&) = delete;
    TelemetryCrashSignalHandler& operator=(const TelemetryCrashSignalHandler&) = delete;

    // Sets this thread's alternate stack, appends a forwarder to the chain's end (at every call), and
    // installs the action for the signal, once per signal: the first action it replaced is the one kept for
    // forwarding. False with a code-1 error when the system refuses.
    bool registerHandlerWithSignal(int signo, CrashReporterError* error = nullptr);
    // As above, then puts the callback at the front of the chain: a link per successful registration, so
    // a callback registered for several signals stands in the chain as often (a callback that proceeds
    // runs that many times; one that handles the signal, as the crash reporter's does, ends the chain).
    bool registerHandlerForSignal(int signo, crash_signal_callback_function callback, void* context,
                                  CrashReporterError* error = nullptr);

    // Forgets every callback and saved action; the installed actions stay.
    static void resetHandlers();

    // The alternate stack's description.
    const stack_t& sigstk() const { return _sigstk; }

    // How many links the chain holds, and how many of them forward to the previous actions.
    static std::size_t callbackCount();
    static std::size_t forwarderCount();

private:
    std::unique_ptr<std::byte[]> _stackMemory;
    stack_t _sigstk{};
};
