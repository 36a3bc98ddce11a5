#include "platform/core/Digest.h"
#include "platform/core/HttpClient.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using platform::Digest;

enum class Algorithm { Sha1, Md5, HmacSha1 };

struct Vector {
    Algorithm algorithm;
    std::string key;
    std::string message;
    const char* expected;
};

std::string bytes(std::size_t count, char value) {
    return std::string(count, value);
}

std::string counting(int first, int last) {
    std::string out;
    for (int b = first; b <= last; ++b)
        out += static_cast<char>(b);
    return out;
}

// SHA-1 of FIPS 180, the MD5 suite of RFC 1321 and the HMAC-SHA1 cases 1-7 of RFC 2202.
const Vector kVectors[] = {
    {Algorithm::Sha1, "", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {Algorithm::Sha1, "", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {Algorithm::Sha1, "", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {Algorithm::Md5, "", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {Algorithm::Md5, "", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {Algorithm::Md5, "", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {Algorithm::Md5, "", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {Algorithm::Md5, "", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {Algorithm::Md5, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {Algorithm::Md5, "", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {Algorithm::HmacSha1, bytes(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {Algorithm::HmacSha1, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {Algorithm::HmacSha1, bytes(20, static_cast<char>(0xaa)), bytes(50, static_cast<char>(0xdd)),
     "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {Algorithm::HmacSha1, counting(1, 25), bytes(50, static_cast<char>(0xcd)),
     "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
    {Algorithm::HmacSha1, bytes(20, 0x0c), "Test With Truncation",
     "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    {Algorithm::HmacSha1, bytes(80, static_cast<char>(0xaa)),
     "Test Using Larger Than Block-Size Key - Hash Key First", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {Algorithm::HmacSha1, bytes(80, static_cast<char>(0xaa)),
     "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
};

TEST(DigestTest, PublishedVectors) {
    for (const Vector& v : kVectors) {
        std::string got;
        switch (v.algorithm) {
        case Algorithm::Sha1:
            got = Digest::sha1Hex(v.message);
            break;
        case Algorithm::Md5:
            got = Digest::md5Hex(v.message);
            break;
        case Algorithm::HmacSha1:
            got = Digest::hex(Digest::hmacSha1(v.key, v.message));
            break;
        }
        EXPECT_EQ(got, v.expected) << "message \"" << v.message << "\" (" << v.message.size() << " bytes)";
    }
}

TEST(DigestTest, BytesAndTextDigestAlike) {
    const std::string text = "abc";
    const std::vector<std::uint8_t> raw(text.begin(), text.end());
    EXPECT_EQ(Digest::sha1(raw), Digest::sha1(text));
    EXPECT_EQ(Digest::md5(raw), Digest::md5(text));
}

// A worker joined at exit (by an exit handler, as a destructor of something made before the first digest
// would join it) may still be digesting when the process exits: it must find libcrypto whole until it is
// joined, whichever set libcrypto up first, a digest or libcurl (loaded by the HTTP client's first look at an
// address, which sets libcrypto up with a clean-up of its own at exit). libcrypto's clean-up at exit, set up
// with its first use and so run before the handlers registered earlier, tore it down under such a worker,
// which then crashed or hung.
TEST(DigestOwnProcess, AWorkerJoinedAtExitStillDigests) {
    OWN_PROCESS();
    for (const char* first : {"DigestAtExit.ExitsWhileAWorkerDigests",
                              "DigestAtExit.ExitsWhileAWorkerDigestsAfterTheHttpClientCame"}) {
        SCOPED_TRACE(first);
        FreshProcess run(first);
        ASSERT_TRUE(run.started());
        const ChildEnd end = run.wait();
        EXPECT_TRUE(end.exited && end.status == 0) << "status " << end.status << ", signal " << end.signal;
    }
}

// Registers the exit handler that joins a digesting worker, runs `first` (what comes before the first
// digest), starts the worker and exits while it digests.
[[noreturn]] void exitWhileAWorkerDigests(void (*first)()) {
    static std::atomic<int> digests{0};
    static std::atomic<bool> stop{false};
    static std::thread worker;
    // Registered before libcrypto's first use, as a singleton made before the first digest would be.
    std::atexit([] {
        // Two more digests after the exit began: one of them wholly after what exit ran before this.
        const int seen = digests.load();
        while (digests.load() < seen + 2)
            std::this_thread::yield();
        stop = true;
        worker.join();
    });
    first();
    worker = std::thread([] {
        while (!stop) {
            // A digest that libcrypto can no longer make ends the process (Digest aborts).
            static_cast<void>(Digest::md5("wake"));
            ++digests;
        }
    });
    while (digests.load() == 0)
        std::this_thread::yield();
    std::exit(0);
}

TEST(DigestAtExit, ExitsWhileAWorkerDigests) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of DigestOwnProcess";
    exitWhileAWorkerDigests([] {});
}

TEST(DigestAtExit, ExitsWhileAWorkerDigestsAfterTheHttpClientCame) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of DigestOwnProcess";
    exitWhileAWorkerDigests([] { static_cast<void>(platform::HttpClient::allowed("https://example.org/")); });
}

} // namespace
