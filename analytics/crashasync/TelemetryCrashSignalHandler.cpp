#include "analytics/crashasync/TelemetryCrashSignalHandler.h"

#include "analytics/crashasync/crash_async_immortal.h"
#include "analytics/crashasync/crash_async_list.h"

#include <cerrno>
#include <mutex>

namespace {

struct previous_action {
    int signo = 0;
    struct sigaction action {};
};

using CallbackList = crash_async_list<crash_signal_callback>;

// The process-wide signal context. Constant-initialised, so that a signal arriving before or during the
// program's start finds valid (empty) lists; and never freed, nodes and free lists included: the actions
// stay installed to the end of the process, and a fatal signal late in its exit (a destructor that faults)
// still walks these lists.
constinit crash_async_immortal<CallbackList> gCallbackStorage;
constinit crash_async_immortal<crash_async_list<previous_action>> gPreviousActionStorage;
constinit CallbackList& gCallbacks = gCallbackStorage.value;
constinit crash_async_list<previous_action>& gPreviousActions = gPreviousActionStorage.value;
constinit std::mutex gRegistrationMutex;

bool runFrom(const CallbackList::node* item, int signo, siginfo_t* info, void* uap);

bool proceedWith(const crash_signal_next* self, int signo, siginfo_t* info, void* uap) {
    return runFrom(static_cast<const CallbackList::node*>(self->node), signo, info, uap);
}

bool runFrom(const CallbackList::node* item, int signo, siginfo_t* info, void* uap) {
    const CallbackList::node* after = CallbackList::next(item);
    const crash_signal_next next{&proceedWith, after};
    return item->value.function(signo, info, uap, item->value.context, after ? &next : nullptr);
}

void crash_signal_handler(int signo, siginfo_t* info, void* uap) {
    const int savedErrno = errno;
    gCallbacks.beginReading();
    const CallbackList::node* first = gCallbacks.first();
    const bool handled = first && runFrom(first, signo, info, uap);
    gCallbacks.endReading();
    if (!handled) {
        // Raised again under the default action, so that the process ends by this signal. Were our action
        // left in place, the second delivery would come back here and raise again without end.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signo, &fallback, nullptr);
        raise(signo);
    }
    errno = savedErrno;
}

bool fail(CrashReporterError* error, const char* text, int savedErrno) {
    if (error)
        *error = CrashReporterError::localized(CrashReporterError::OperatingSystem, text, savedErrno);
    return false;
}

// Installs our action for the signal; the registration mutex is held.
bool installLocked(const stack_t& stack, int signo, CrashReporterError* error) {
    if (sigaltstack(&stack, nullptr) != 0)
        return fail(error, "Could not initialize alternative signal stack", errno);

    // A forwarder for every registration. Each one runs the rest of the chain before it looks up the saved
    // action, so only the last one calls it: the previous action still runs once.
    gCallbacks.append({&crash_forward_to_previous_handlers, nullptr});

    bool installed = false;
    gPreviousActions.beginReading();
    for (auto item = gPreviousActions.first(); item && !installed; item = gPreviousActions.next(item))
        installed = item->value.signo == signo;
    gPreviousActions.endReading();
    if (installed)
        return true;

    struct sigaction action {};
    action.sa_sigaction = &crash_signal_handler;
    action.sa_flags = TelemetryCrashSignalHandler::kActionFlags;
    sigemptyset(&action.sa_mask);
    previous_action saved;
    saved.signo = signo;
    if (sigaction(signo, &action, &saved.action) != 0)
        return fail(error, "Failed to register signal handler", errno);
    gPreviousActions.append(saved);
    return true;
}

} // namespace

bool crash_handler_proceed(const crash_signal_next* next, int signo, siginfo_t* info, void* uap) {
    return next && next->function(next, signo, info, uap);
}

bool crash_forward_to_previous_handlers(int signo, siginfo_t* info, void* uap, void*,
                                        const crash_signal_next* next) {
    if (crash_handler_proceed(next, signo, info, uap))
        return true;

    gPreviousActions.beginReading();
    const crash_async_list<previous_action>::node* found = gPreviousActions.first();
    while (found && found->value.signo != signo)
        found = gPreviousActions.next(found);
    struct sigaction previous {};
    if (found)
        previous = found->value.action;
    gPreviousActions.endReading();
    if (!found)
        return false;

    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signo, info, uap);
        return true;
    }
    if (previous.sa_handler == SIG_IGN)
        return true;
    if (previous.sa_handler == SIG_DFL)
        return false;
    previous.sa_handler(signo);
    return true;
}

TelemetryCrashSignalHandler& TelemetryCrashSignalHandler::sharedHandler() {
    // Its alternate stack stays registered with the threads that installed it, so it lives as long as they
    // may take a signal: to the very end of the process.
    static crash_async_immortal<TelemetryCrashSignalHandler> shared;
    return shared.value;
}

TelemetryCrashSignalHandler::TelemetryCrashSignalHandler()
    : _stackMemory(std::make_unique<std::byte[]>(kAlternateStackSize)) {
    _sigstk.ss_sp = _stackMemory.get();
    _sigstk.ss_size = kAlternateStackSize;
    _sigstk.ss_flags = 0;
}

bool TelemetryCrashSignalHandler::registerHandlerWithSignal(int signo, CrashReporterError* error) {
    const std::lock_guard lock(gRegistrationMutex);
    return installLocked(_sigstk, signo, error);
}

bool TelemetryCrashSignalHandler::registerHandlerForSignal(int signo, crash_signal_callback_function callback,
                                                           void* context, CrashReporterError* error) {
    const std::lock_guard lock(gRegistrationMutex);
    if (!installLocked(_sigstk, signo, error))
        return false;
    gCallbacks.prepend({callback, context});
    return true;
}

void TelemetryCrashSignalHandler::resetHandlers() {
    const std::lock_guard lock(gRegistrationMutex);
    gCallbacks.clear();
    gPreviousActions.clear();
}

std::size_t TelemetryCrashSignalHandler::callbackCount() {
    return gCallbacks.count();
}

std::size_t TelemetryCrashSignalHandler::forwarderCount() {
    std::size_t n = 0;
    gCallbacks.beginReading();
    for (const CallbackList::node* item = gCallbacks.first(); item; item = CallbackList::next(item))
        n += item->value.function == &crash_forward_to_previous_handlers;
    gCallbacks.endReading();
    return n;
}
