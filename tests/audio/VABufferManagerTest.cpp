/*
 * Checks the two ways of filling the engine's sound buffers. The buffer manager maps file paths to
 * ids and loads on the spot, while the engine takes a list of requests with ids chosen by the
 * caller and loads them in the background. In both, a file that fails must not disturb the others.
 */
#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VABufferLoadRequest.h"
#include "audio/VABufferManager.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>

namespace {

class VABufferManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Made after the base setup, which selects the loopback output that the engine opens.
        engine = RefPtr<VASoundEngine>::make();
        ASSERT_TRUE(engine->functioning());
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            writeWav(dir.path(name), {});
        // The WAV reader refuses 24-bit samples, so this file exists but fails to load.
        writeWav(dir.path("bad.wav"), {.bits = 24});
    }
    void TearDown() override {
        engine.reset();
        AudioTest::TearDown();
    }
    TempDir dir;
    RefPtr<VASoundEngine> engine;
};

TEST_F(VABufferManagerTest, HandsOutIdsByFileAndReusesTheLastReleasedFirst) {
    RefPtr<VABufferManager> manager = VABufferManager::managerWithEngine(engine.get());
    // With false the manager just looks the file up, and -1 says that it is not loaded.
    EXPECT_EQ(manager->bufferForFile(dir.path("a.wav"), false), -1);
    EXPECT_EQ(manager->bufferForFile(dir.path("a.wav"), true), 0);
    EXPECT_EQ(manager->bufferForFile(dir.path("b.wav"), true), 1);
    EXPECT_EQ(manager->bufferForFile(dir.path("a.wav"), true), 0) << "a loaded file keeps its id";
    EXPECT_EQ(manager->bufferForFile(dir.path("bad.wav"), true), -1);
    EXPECT_EQ(manager->bufferForFile(dir.path("c.wav"), true), 2) << "the failed id went back and is reused";

    // Ids 0 and 1 are freed in that order and handed out last first, so a.wav comes back with 1
    // and b.wav with 0.
    manager->releaseBufferForFile(dir.path("a.wav"));
    manager->releaseBufferForFile(dir.path("b.wav"));
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(manager->bufferForFile(dir.path("a.wav"), true), 1);
    EXPECT_EQ(manager->bufferForFile(dir.path("b.wav"), true), 0);
}

TEST_F(VABufferManagerTest, BackgroundLoadsReportProgressAndCompletion) {
    std::atomic<int> completions{0};
    auto subscription = platform::NotificationCenter::defaultCenter().observe(
        VASoundEngine::kAsynchLoadCompleteNotification,
        [&](const platform::Notification&) { ++completions; });

    engine->loadBuffersAsynchronously({VABufferLoadRequest::request(3, dir.path("a.wav")),
                                       VABufferLoadRequest::request(4, dir.path("bad.wav")),
                                       VABufferLoadRequest::request(90, dir.path("c.wav"))});
    // The loads run in the background, so progress, states and count are read after this wait.
    engine->waitForAsynchronousLoads();
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(engine->validateBufferId(3));
    EXPECT_EQ(engine->bufferState(4), VASoundEngine::BufferState::Failed)
        << "one failure does not stop the rest";
    EXPECT_TRUE(engine->validateBufferId(90));
    // Id 90 needs 91 places; the total may be larger than that.
    EXPECT_EQ(engine->bufferTotal(), 96);

    engine->loadBuffersAsynchronously({});
    engine->waitForAsynchronousLoads();
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_EQ(completions.load(), 2) << "an empty list still completes";
}

} // namespace
