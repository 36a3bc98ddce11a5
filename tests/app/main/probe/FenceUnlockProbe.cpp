// Preloaded (LD_PRELOAD) into a program that draws on Mesa's software rasteriser with its threads: holds back
// a rasteriser thread's unlock that follows a wake-up call made under the mutex (where the driver signals a
// fence: lock, count, broadcast, unlock) by FENCE_PROBE_DELAY_US (500 by default), and counts the unlocks
// that come after the mutex was destroyed since that thread took it. Such an unlock is skipped, not made:
// the memory is no longer the mutex's. At the program's end it prints one line,
// "fence probe: N unlocks after a destroy, M unlocks held back, D destroys".
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Destroyed mutexes by sequence number, enough for the destroys of any held-back unlock's window.
constexpr unsigned long kDestroys = 1 << 16;
std::atomic<void*> destroyedMutex[kDestroys];
std::atomic<unsigned long> destroyedAs[kDestroys];
std::atomic<unsigned long> lastDestroy{0};
std::atomic<unsigned long> unlocksAfterDestroy{0};
std::atomic<unsigned long> heldBack{0};

// Per thread: whether it is a rasteriser thread (-1 until it has a name), whether its next unlock follows a
// wake-up call, and the mutexes it holds with the last destroy at the moment it took each.
constexpr int kHeld = 16;
thread_local int rasteriser = -1;
thread_local bool afterWakeUp = false;
thread_local void* heldMutex[kHeld];
thread_local unsigned long heldSince[kHeld];

bool onRasteriserThread() {
    if (rasteriser < 0) {
        char name[17] = {};
        prctl(PR_GET_NAME, name);
        if (name[0] == '\0')
            return false;
        rasteriser = std::strncmp(name, "llvmpipe", 8) == 0 ? 1 : 0;
    }
    return rasteriser == 1;
}

long delayMicroseconds() {
    const char* asked = std::getenv("FENCE_PROBE_DELAY_US");
    return asked ? std::atol(asked) : 500;
}

// Whether `mutex` was destroyed after the destroy numbered `since`.
bool destroyedAfter(void* mutex, unsigned long since) {
    const unsigned long last = lastDestroy.load();
    const unsigned long first = last - since > kDestroys ? last - kDestroys + 1 : since + 1;
    for (unsigned long number = first; number <= last; ++number)
        if (destroyedAs[number % kDestroys].load() == number &&
            destroyedMutex[number % kDestroys].load() == mutex)
            return true;
    return false;
}

struct Report {
    ~Report() {
        std::fprintf(stderr,
                     "fence probe: %lu unlocks after a destroy, %lu unlocks held back, %lu destroys\n",
                     unlocksAfterDestroy.load(), heldBack.load(), lastDestroy.load());
    }
} report;

} // namespace

extern "C" int pthread_mutex_destroy(pthread_mutex_t* mutex) noexcept {
    static const auto destroy = next<int (*)(pthread_mutex_t*)>("pthread_mutex_destroy");
    const unsigned long number = lastDestroy.fetch_add(1) + 1;
    destroyedMutex[number % kDestroys].store(mutex);
    destroyedAs[number % kDestroys].store(number);
    return destroy(mutex);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    static const auto lock = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    const int result = lock(mutex);
    if (result == 0 && onRasteriserThread())
        for (int i = 0; i < kHeld; ++i)
            if (!heldMutex[i]) {
                heldMutex[i] = mutex;
                heldSince[i] = lastDestroy.load();
                break;
            }
    return result;
}

extern "C" int pthread_cond_broadcast(pthread_cond_t* condition) noexcept {
    static const auto broadcast = next<int (*)(pthread_cond_t*)>("pthread_cond_broadcast");
    if (onRasteriserThread())
        afterWakeUp = true;
    return broadcast(condition);
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex) noexcept {
    static const auto unlock = next<int (*)(pthread_mutex_t*)>("pthread_mutex_unlock");
    if (!onRasteriserThread())
        return unlock(mutex);
    if (afterWakeUp) {
        afterWakeUp = false;
        heldBack.fetch_add(1);
        static const long delay = delayMicroseconds();
        const timespec pause{delay / 1000000, delay % 1000000 * 1000};
        nanosleep(&pause, nullptr);
    }
    for (int i = 0; i < kHeld; ++i)
        if (heldMutex[i] == mutex) {
            heldMutex[i] = nullptr;
            if (destroyedAfter(mutex, heldSince[i])) {
                unlocksAfterDestroy.fetch_add(1);
                return 0;
            }
            break;
        }
    return unlock(mutex);
}
