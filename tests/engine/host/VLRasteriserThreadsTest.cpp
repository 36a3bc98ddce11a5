#include "engine/host/VLRasteriserThreads.h"

#include <atomic>
#include <cerrno>
#include <chrono>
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
TEST_F(VLRasteriserThreadsTest, ADestroyWaitsForTheThreadStillLettingGoOfTheMutex) {
    pthread_mutex_t mutex;
    ASSERT_EQ(pthread_mutex_init(&mutex, nullptr), 0);
    std::atomic<int> count{0};
    std::atomic<bool> unlocking{false};
    std::thread signaller([&] {
        pthread_mutex_lock(&mutex);
        count = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        unlocking = true;
        pthread_mutex_unlock(&mutex);
    });
    while (count.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(destroy(&mutex), 0);
    EXPECT_TRUE(unlocking.load()) << "the mutex was destroyed while its thread still held it";
    signaller.join();
}

// Destroying a mutex held for good (by another thread, or by the caller itself) is the caller's fault, which
// the C library answers with EBUSY; the wait for a holder must not turn it into a program that hangs.
TEST_F(VLRasteriserThreadsTest, ADestroyOfAMutexHeldForGoodEndsWithTheCLibrarysAnswer) {
    pthread_mutex_t mutex;
    ASSERT_EQ(pthread_mutex_init(&mutex, nullptr), 0);
    pthread_mutex_lock(&mutex);
    std::atomic<int> result{-1};
    std::thread destroyer([&] { result = destroy(&mutex); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (result.load() == -1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int answer = result.load();
    pthread_mutex_unlock(&mutex);
    destroyer.join();
    EXPECT_EQ(answer, EBUSY) << "the destroy of a held mutex did not come back";
    EXPECT_EQ(pthread_mutex_destroy(&mutex), 0);
}
