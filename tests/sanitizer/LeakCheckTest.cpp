#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <sanitizer/lsan_interface.h>
#include <thread>
#include <vector>

namespace {

constexpr std::uintptr_t kPage = 4096;
// The runtime's hook took a dynamic TLS block starting this far into a page for one with a header.
constexpr std::uintptr_t kHeaderOffset = 16;

struct Free {
    void operator()(void* block) const { std::free(block); }
};

struct Library {
    void* handle = ::dlopen(WAKELOOP_DYNAMIC_TLS_LIBRARY, RTLD_NOW);
    ~Library() {
        if (handle)
            ::dlclose(handle);
    }
};

// The allocator hands a fresh thread its blocks of one size in address order; this takes blocks of the
// size of the library's TLS until the next one would start kHeaderOffset into a page. False if the
// order is not what it used to be.
bool leaveNextBlockAtHeaderOffset(std::size_t size, std::vector<std::unique_ptr<char, Free>>& held) {
    auto take = [&] {
        held.emplace_back(static_cast<char*>(std::malloc(size)));
        return reinterpret_cast<std::uintptr_t>(held.back().get());
    };
    std::uintptr_t last = take();
    for (int i = 0; i < 2 * static_cast<int>(kPage); ++i) {
        const std::uintptr_t next = take();
        const std::uintptr_t stride = next - last;
        last = next;
        if (stride > 0 && stride < kPage && (next + stride) % kPage == kHeaderOffset)
            return true;
    }
    return false;
}

} // namespace

// A GL driver's LLVM keeps thread-local data whose block lands wherever the heap happens to be; at one
// spot (page offset 16) the leak check at exit died in its tracer ("Tracer caught signal 11"). The block
// is put on that spot here and the leak check run: with the fault back, this process dies.
TEST(LeakCheck, ScansALoadedLibrarysThreadLocalDataWhereverItsBlockLands) {
    const Library library;
    ASSERT_NE(library.handle, nullptr) << ::dlerror();
    const auto counters = reinterpret_cast<long* (*)()>(::dlsym(library.handle, "dynamicTlsCounters"));
    ASSERT_NE(counters, nullptr);

    bool placed = false;
    std::uintptr_t block = 0;
    int leaks = -1;
    // A fresh thread, so that its first touch of the library's data is the one that allocates the block.
    std::thread([&] {
        std::vector<std::unique_ptr<char, Free>> held;
        placed = leaveNextBlockAtHeaderOffset(2 * sizeof(long), held);
        block = reinterpret_cast<std::uintptr_t>(counters());
        counters()[0] = 1;
        // While the thread and its block are alive.
        leaks = __lsan_do_recoverable_leak_check();
    }).join();

    ASSERT_TRUE(placed) << "the allocator no longer hands out blocks in address order";
    ASSERT_EQ(block % kPage, kHeaderOffset) << "the TLS block did not land where the fault showed";
    EXPECT_EQ(leaks, 0);
}
