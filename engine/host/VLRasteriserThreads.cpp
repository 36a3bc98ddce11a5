#include "engine/host/VLRasteriserThreads.h"

#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

// ThreadSanitizer's runtime defines pthread_mutex_destroy itself, to follow every mutex's life.
#if defined(__SANITIZE_THREAD__)
#define VL_RUNTIME_OWNS_MUTEX_DESTROY 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VL_RUNTIME_OWNS_MUTEX_DESTROY 1
#endif
#endif

#if !defined(VL_RUNTIME_OWNS_MUTEX_DESTROY)
// Exported by the link (engine/host's CMakeLists.txt), so that the executable's definition comes first in
// every library's lookup: the driver's fences reach it from its own threads shim, which calls
// pthread_mutex_destroy through the driver's PLT (glibc's C11 mtx_destroy, which would bypass it, is used by
// Mesa's Android builds only). Taking the mutex waits for a thread still inside its unlock: glibc's unlock
// writes nothing to the mutex after the release that lets the lock here through (a wake-up call at most,
// harmless on freed memory). For every other mutex of the process this costs a try of a mutex nobody holds,
// since destroying one that is held is undefined anyway. The wait is bounded: a mutex held for good (by the
// caller itself, say) gets the C library's EBUSY a second later instead of hanging the program, while a
// thread inside its unlock lets go within microseconds, or within the time a loaded machine leaves it off
// its core.
extern "C" int pthread_mutex_destroy(pthread_mutex_t* mutex) noexcept {
    using Destroy = int (*)(pthread_mutex_t*);
    static const auto next = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "pthread_mutex_destroy"));
    if (pthread_mutex_trylock(mutex) == 0) {
        pthread_mutex_unlock(mutex);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 1;
        if (pthread_mutex_timedlock(mutex, &deadline) == 0)
            pthread_mutex_unlock(mutex);
    }
    return next(mutex);
}
#endif

bool VLRasteriserThreads::destroyWaitsForTheHolder() {
#if defined(VL_RUNTIME_OWNS_MUTEX_DESTROY)
    return false;
#else
    return dlsym(RTLD_DEFAULT, "pthread_mutex_destroy") == reinterpret_cast<void*>(&pthread_mutex_destroy);
#endif
}

void VLRasteriserThreads::choose() {
    // The environment has no lock of its own: this runs before any thread that could read it.
    if (!destroyWaitsForTheHolder())
        setenv("LP_NUM_THREADS", "0", 0);
}
