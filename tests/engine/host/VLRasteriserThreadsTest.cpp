#include "engine/host/VLRasteriserThreads.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace {

// The destroy that every library's call binds to, as a library opened later (the driver) finds it.
class VLRasteriserThreadsTest : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "ThreadSanitizer's runtime owns pthread_mutex_destroy";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
        GTEST_SKIP() << "ThreadSanitizer's runtime owns pthread_mutex_destroy";
#endif
#endif
        ASSERT_TRUE(VLRasteriserThreads::destroyWaitsForTheHolder());
        destroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "pthread_mutex_destroy"));
        ASSERT_NE(destroy, nullptr);
    }

    using Destroy = int (*)(pthread_mutex_t*);
    Destroy destroy = nullptr;
};

} // namespace

// How the software rasteriser's threads signal a fence: one takes the fence's mutex, counts itself in, and is
// still inside, short of its unlock, when the main thread reads the count without the lock and destroys the
// mutex to free the fence. The destroy that a library opened later binds to (the driver's) waits for the
// unlock, where the C library's own returns at once with EBUSY and the unlock then writes into freed memory.
// The holder lets go once the destroy waits for the mutex (the C library marks a held mutex's lock word 2,
// "waited for", before it sleeps) or has come back without waiting.
TEST_F(VLRasteriserThreadsTest, ADestroyWaitsForTheThreadStillLettingGoOfTheMutex) {
    pthread_mutex_t mutex;
    ASSERT_EQ(pthread_mutex_init(&mutex, nullptr), 0);
    pthread_mutex_lock(&mutex);
    std::atomic<bool> unlocked{false};
    std::atomic<int> result{-1};
    bool waited = false;
    std::thread destroyer([&] {
        result = destroy(&mutex);
        waited = unlocked.load();
    });
    while (result.load() == -1 && __atomic_load_n(&mutex.__data.__lock, __ATOMIC_ACQUIRE) != 2)
        std::this_thread::yield();
    unlocked = true;
    pthread_mutex_unlock(&mutex);
    destroyer.join();
    EXPECT_TRUE(waited) << "the mutex was destroyed while its thread still held it";
    EXPECT_EQ(result.load(), 0);
}

// Destroying a mutex held for good (by another thread, or by the caller itself) is the caller's fault, which
// the C library answers with EBUSY; the wait for a holder must not turn it into a program that hangs.
TEST_F(VLRasteriserThreadsTest, ADestroyOfAMutexHeldForGoodEndsWithTheCLibrarysAnswer) {
    pthread_mutex_t mutex;
    ASSERT_EQ(pthread_mutex_init(&mutex, nullptr), 0);
    pthread_mutex_lock(&mutex);
    int answer = -1;
    std::thread destroyer([&] { answer = destroy(&mutex); });
    destroyer.join();
    pthread_mutex_unlock(&mutex);
    EXPECT_EQ(answer, EBUSY) << "the destroy of a held mutex did not come back";
    EXPECT_EQ(pthread_mutex_destroy(&mutex), 0);
}
