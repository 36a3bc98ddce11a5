#include "engine/core/textures/VLTextureCache.h"

#include "TempDir.h"
#include "engine/core/TextureTestSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/PngImage.h"

#include "platform/core/Paths.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::DeviceProfile;

class VLTextureCacheTest : public TextureTest {
protected:
    static VLTextureCache* cache() { return VLTextureCache::sharedTextureCache(); }

    // Runs main-queue tasks until `done` holds, as the frame loop would.
    template <class Done>
    static void pumpUntil(Done done) {
        while (!done()) {
            platform::DispatchQueue::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Opens the pipe for writing once somebody reads it and writes the bytes; false when they did not go.
    static bool writeOnceRead(const std::string& pipe, const std::vector<char>& bytes) {
        const int writer = ::open(pipe.c_str(), O_WRONLY);
        if (writer < 0)
            return false;
        const bool written =
            ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(writer);
        return written;
    }

    // Whether a reader has the pipe open, or waits to open it: only then does a writer open it at once. The
    // writer closes again, so that a reader that waited for one finds the pipe's end.
    static bool beingRead(const std::string& pipe) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            return false;
        ::close(writer);
        return true;
    }

    static std::vector<char> bundleBytes(const char* name) {
        std::ifstream source(platform::Paths::bundlePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    }

    static std::string writeFile(const TempDir& dir, const std::string& name,
                                 const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir.path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.path(name);
    }
};

TEST_F(VLTextureCacheTest, EachFileLoadsOnceUntilNobodyHoldsIt) {
    VLTexture2D* first = cache()->addImage("fixtures/buoy.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache()->addImage("fixtures/buoy.png"), first);
    EXPECT_EQ(cache()->textureForKey("fixtures/buoy.png"), first);
    EXPECT_EQ(first->pixelsWide(), 32u) << "a phone takes the base file";
    EXPECT_TRUE(first->hasPremultipliedAlpha());

    // A holder keeps it cached; once only the cache holds it, it goes, and the next request reloads.
    RefPtr<VLTexture2D> held = first;
    _pool.drain();
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("fixtures/buoy.png"), first);
    held.reset();
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("fixtures/buoy.png"), nullptr);
    EXPECT_EQ(cache()->count(), 0u);
    VLTexture2D* again = cache()->addImage("fixtures/buoy.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache()->count(), 1u);
}

TEST_F(VLTextureCacheTest, RetinaPhoneLoadsTheHDFileUnderTheBaseKey) {
    useDevice(DeviceProfile::Kind::Retina, 2);
    VLTexture2D* texture = cache()->addImage("fixtures/buoy.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), 64u);
    EXPECT_EQ(texture->resolutionType(), kVLResolutioniPhoneRetinaDisplay);
    EXPECT_EQ(texture->contentSize(), (CGSize{32, 32})) << "points stay those of the base art";
    EXPECT_EQ(cache()->allKeys(), (std::vector<std::string>{"fixtures/buoy.png"}));
    EXPECT_EQ(cache()->addImage("fixtures/buoy-hd.png"), texture) << "the -hd name is the same entry";
}

TEST_F(VLTextureCacheTest, PVRNamesGoThroughThePVRLoader) {
    VLTexture2D* texture = cache()->addImage("fixtures/crate_v3_rgb565.pvr.vlz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->zozazFormat(), kVLTexture2DZozazFormat_RGB565);
    EXPECT_EQ(cache()->addPVRImage("fixtures/crate_v3_rgb565.pvr.vlz"), texture);
}

TEST_F(VLTextureCacheTest, FilesThatCannotLoadGiveNullOneLogLineAndNoEntry) {
    TempDir dir;
    std::ifstream in(VLFileUtils::sharedFileUtils()->fullPathForFilename("fixtures/buoy.png"),
                     std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(png.size(), 100u);
    std::vector<std::uint8_t> huge = png;
    // The header claims 100000 x 100000 pixels (the checksum is left wrong on purpose as well).
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
    const std::string names[] = {
        "fixtures/no-such-image.png",
        writeFile(dir, "truncated.png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)),
        writeFile(dir, "huge.png", huge),
        writeFile(dir, "text.png", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}),
    };
    for (const std::string& name : names) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(cache()->addImage(name), nullptr) << name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;
    }
    EXPECT_EQ(cache()->count(), 0u);
}

TEST_F(VLTextureCacheTest, ImagesUnderOwnKeysAndRemoval) {
    platform::PngImage image(2, 2);
    VLTexture2D* one = cache()->addCGImage(&image, "one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(cache()->addCGImage(&image, "one"), one) << "a cached key answers without the image";
    EXPECT_EQ(one->resolutionType(), kVLResolutionUnknown);
    VLTexture2D* two = cache()->addCGImage(&image, "two");
    ASSERT_NE(two, nullptr);
    EXPECT_NE(two, one);
    VLTexture2D* buoy = cache()->addImage("fixtures/buoy.png");
    ASSERT_NE(buoy, nullptr);
    EXPECT_NE(cache()->addCGImage(&image, ""), nullptr);
    EXPECT_EQ(cache()->count(), 3u) << "no key, no entry";

    cache()->removeTexture(buoy);
    cache()->removeTexture(nullptr);
    cache()->removeTextureForKey("one");
    cache()->removeTextureForKey("never stored");
    EXPECT_EQ(cache()->allKeys(), (std::vector<std::string>{"two"}));
    cache()->removeAllTextures();
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_EQ(cache()->addCGImage(nullptr, "none"), nullptr);
    EXPECT_EQ(cache()->count(), 0u);
}

TEST_F(VLTextureCacheTest, AsyncLoadsCallBackOnTheMainThread) {
    // Cached: at once, before the call returns.
    VLTexture2D* cached = cache()->addImage("fixtures/buoy.png");
    bool called = false;
    cache()->addImageAsync("fixtures/buoy.png", [&](VLTexture2D* t) {
        called = true;
        EXPECT_EQ(t, cached);
    });
    EXPECT_TRUE(called);

    // Not cached: later, on this (the main) thread, with the texture stored; a missing file gets null.
    struct Result {
        bool done = false;
        RefPtr<VLTexture2D> texture;
        bool onMain = false;
    } crate, missing;
    auto into = [](Result& r) {
        return [&r](VLTexture2D* t) {
            r.done = true;
            r.texture = t;
            r.onMain = platform::DispatchQueue::isMainThread();
        };
    };
    cache()->addImageAsync("fixtures/crate_v2_rgba8888.pvr.gz", into(crate));
    cache()->addImageAsync("fixtures/nothing-here.png", into(missing));
    EXPECT_FALSE(crate.done);
    pumpUntil([&] { return crate.done && missing.done; });
    ASSERT_TRUE(crate.texture);
    EXPECT_TRUE(crate.onMain);
    EXPECT_EQ(cache()->textureForKey("fixtures/crate_v2_rgba8888.pvr.gz"), crate.texture.get());
    EXPECT_EQ(crate.texture->pixelsWide(), 32u);
    EXPECT_FALSE(missing.texture);
    EXPECT_TRUE(missing.onMain);
}

// The file is a pipe that the test fills only once somebody is reading it: that can only be the loading
// queue, since the test holds the main thread and runs none of its tasks until then.
TEST_F(VLTextureCacheTest, AsyncPVRFilesAreReadAndInflatedOffTheMainThread) {
    TempDir dir;
    const std::string pipe = dir.path("crate.pvr.gz");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<char> bytes = bundleBytes("fixtures/crate_v2_rgba8888.pvr.gz");
    ASSERT_FALSE(bytes.empty());

    bool done = false;
    RefPtr<VLTexture2D> texture;
    cache()->addImageAsync(pipe, [&](VLTexture2D* t) {
        done = true;
        texture = t;
    });
    ASSERT_TRUE(writeOnceRead(pipe, bytes));
    EXPECT_FALSE(done) << "the upload waits for the main thread";
    pumpUntil([&] { return done; });
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 32u);
    EXPECT_EQ(cache()->textureForKey(pipe), texture.get());
}

// A pipe gives its bytes once: addImage of a file that the loading queue has read, and whose upload waits for
// the main thread, must take that read's image. A second read would wait for a writer that never comes:
// while addImage runs, a writer opens and closes whenever a reader waits, so that such a read finds nothing
// and the test fails instead of hanging.
TEST_F(VLTextureCacheTest, AddImageTakesTheImageOfALoadUnderWayInsteadOfReadingAgain) {
    TempDir dir;
    const std::string pipe = dir.path("buoy.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<char> bytes = bundleBytes("fixtures/buoy.png");
    ASSERT_FALSE(bytes.empty());

    bool done = false;
    RefPtr<VLTexture2D> loaded;
    cache()->addImageAsync(pipe, [&](VLTexture2D* t) {
        done = true;
        loaded = t;
    });
    ASSERT_TRUE(writeOnceRead(pipe, bytes));
    // The loading queue lets go of the pipe once it has read it all: a second reader then finds no bytes.
    while (beingRead(pipe))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> returned{false};
    std::thread unblocker([&] {
        while (!returned) {
            beingRead(pipe);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    VLTexture2D* texture = cache()->addImage(pipe);
    returned = true;
    unblocker.join();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), 32u);
    pumpUntil([&] { return done; });
    EXPECT_EQ(loaded.get(), texture) << "the load calls back with the texture addImage made";
    EXPECT_EQ(cache()->count(), 1u);
}

// addImage uploads the picture a background load decoded; when a purge then drops that texture before the
// load calls back, the callback still gets it: the picture is not uploaded a second time, and the purge
// holds.
TEST_F(VLTextureCacheTest, ALoadTakenByAddImageIsUploadedOnceEvenAfterAPurge) {
    const std::function<void()> purges[] = {
        [] { cache()->removeAllTextures(); },
        [] { cache()->removeTextureForKey("fixtures/buoy.png"); },
    };
    for (const auto& purge : purges) {
        bool done = false;
        RefPtr<VLTexture2D> loaded;
        cache()->addImageAsync("fixtures/buoy.png", [&](VLTexture2D* t) {
            done = true;
            loaded = t;
        });
        const RefPtr<VLTexture2D> taken(cache()->addImage("fixtures/buoy.png"));
        ASSERT_TRUE(taken);
        purge();
        const long live = Ref::liveObjectCount();
        pumpUntil([&] { return done; });
        EXPECT_EQ(loaded, taken) << "the load calls back with the texture addImage made of its picture";
        EXPECT_EQ(Ref::liveObjectCount(), live) << "no second texture";
        EXPECT_EQ(cache()->count(), 0u) << "nothing stored again behind the purge";
    }
}

// The target-and-selector form keeps its target alive until the call.
class Receiver : public Ref {
public:
    void loaded(VLTexture2D* texture) {
        calls++;
        last = texture;
    }
    int calls = 0;
    RefPtr<VLTexture2D> last;
};

TEST_F(VLTextureCacheTest, AsyncSelectorFormRetainsItsTarget) {
    auto receiver = RefPtr<Receiver>::make();
    WeakRef<Receiver> watch(receiver.get());
    Receiver* raw = receiver.get();
    cache()->addImageAsync("fixtures/buoy.png", raw, &Receiver::loaded);
    receiver.reset();
    ASSERT_TRUE(watch.get()) << "the pending load holds the target";
    pumpUntil([&] { return watch.get() == nullptr || watch.get()->calls == 1; });
    // The receiver is released right after its call; it got a texture.
    EXPECT_NE(cache()->textureForKey("fixtures/buoy.png"), nullptr);
}

// A callback that counts its copies let go of off the main thread: what a callback holds (the target of the
// selector form) must never be released on the loading thread, after the call, while the game goes on.
struct ThreadNotingCallback {
    std::shared_ptr<std::atomic<int>> offMain = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    void operator()(VLTexture2D*) const { ++*calls; }
    ThreadNotingCallback() = default;
    ThreadNotingCallback(const ThreadNotingCallback&) = default;
    ~ThreadNotingCallback() {
        if (!platform::DispatchQueue::isMainThread())
            ++*offMain;
    }
};

TEST_F(VLTextureCacheTest, AsyncCallbackIsLetGoOfOnTheMainThreadOnly) {
    const ThreadNotingCallback noting;
    cache()->addImageAsync("fixtures/buoy.png", noting);
    // The loading queue runs in order: once a later load has called back, the first one's task is over.
    bool later = false;
    cache()->addImageAsync("fixtures/crate_v2_rgba8888.pvr.gz", [&](VLTexture2D*) { later = true; });
    pumpUntil([&] { return later && *noting.calls == 1; });
    EXPECT_EQ(noting.offMain->load(), 0) << "a copy of the callback went on the loading thread";
}

TEST_F(VLTextureCacheTest, APurgeWithLoadsInFlightCallsBackWithNull) {
    bool done = false;
    RefPtr<VLTexture2D> result;
    cache()->addImageAsync("fixtures/buoy.png", [&](VLTexture2D* t) {
        done = true;
        result = t;
    });
    VLTextureCache::purgeSharedTextureCache();
    pumpUntil([&] { return done; });
    EXPECT_FALSE(result);
}

TEST_F(VLTextureCacheTest, DumpWritesOneVelumoLinePerTextureAndASummary) {
    ASSERT_NE(cache()->addImage("fixtures/buoy.png"), nullptr); // 32 x 32 RGBA8888: 4 KB
    ::testing::internal::CaptureStderr();
    cache()->dumpCachedTextureInfo();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Velumo: \"fixtures/buoy.png\"\trc=2\tid="), std::string::npos) << log;
    EXPECT_NE(log.find("\t32 x 32\t@ 32 bpp =>\t4 KB"), std::string::npos) << log;
    EXPECT_NE(log.find("Velumo: VLTextureCache dumpDebugInfo:\t1 textures,\tfor 4 KB (0.00 MB)"),
              std::string::npos)
        << log;
    EXPECT_NE(cache()->description().find("num of textures =  1 | keys: (fixtures/buoy.png)>"),
              std::string::npos);
}

} // namespace
