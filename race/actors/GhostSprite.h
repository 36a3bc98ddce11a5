#pragma once

#include "platform/core/RefPtr.h"
#include "race/actors/GameObject.h"
#include "race/actors/GhostData.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Roza;
class Ship;
class VLSprite;

namespace platform {
class DispatchQueue;
}

// The player's ghost: it records the player's boat every frame and replays the best recorded lap as a
// translucent boat. The player's boat owns it, starts and stops recording and playback, and asks it to keep a
// lap as the best; the race steps it with its other objects, and nothing hits it.
//
// Recording keeps a header and then a sample only when the boat moved more than kSameDistance or turned by a
// whole degree, at most GhostData::kMaxSamples of them, into buffers reserved once: neither recording nor
// playback allocates during the race. Playback follows the player's time in the lap, skipping the samples
// that time has passed.
//
// Archiving runs on the ghost's own serial queue "GhostQueue" (zippedGhostData), from a copy of the best
// ghost, so the race may go on recording meanwhile.
class GhostSprite : public GameObject {
public:
    static constexpr std::uint8_t kOpacity = 150;
    // A boat that moved no more than this along both axes, and turned by no whole degree, is not sampled.
    static constexpr float kSameDistance = 0.05f;
    // An archive of the largest ghost takes a few tens of milliseconds: one still running after this is
    // taken as stuck.
    static constexpr std::chrono::milliseconds kArchiveWaitLimit{10000};

    // Autoreleased; null when the boat cannot be drawn into a sprite.
    [[nodiscard]] static GhostSprite* ghostWithRoza(Roza* roza);
    // Autoreleased; null when the data is no ghost (`why` tells why) or the boat cannot be drawn.
    [[nodiscard]] static GhostSprite* ghostWithGhostData(std::span<const std::uint8_t> data, Roza* roza,
                                                         std::string* why = nullptr);

    GhostSprite();
    ~GhostSprite() override;

    [[nodiscard]] bool initWithRoza(Roza* roza);
    [[nodiscard]] bool initWithGhostData(std::span<const std::uint8_t> data, Roza* roza, std::string* why);
    void commonInit();

    void startRecording();
    void stopRecording();
    void startPlaying();
    void stopPlaying();
    void resetPlayingAndRecording();

    // One recording step of the boat: its x (taken modulo the course length), y, rotation and lap time.
    void saveGhostFrame(const Ship& boat, float dt);
    void saveGhostFrame(CGPoint position, float rotation, float timeInLap, float courseLength);
    // One playback step at the boat's lap and lap time.
    void playGhostFrame(const Ship& boat);
    void playGhostFrame(int lap, float timeInLap, float courseLength);
    // The recorded lap becomes the best ghost; nothing when nothing was recorded.
    void copySavedGhostToBest();
    void update(float dt) override;

    // The best ghost deflated, on the calling thread; none when there is none.
    std::optional<std::vector<std::uint8_t>> zipGhostData() const;
    // The same on the ghost's queue; the completion runs there with the bytes (none for an empty best).
    using ZipCompletion = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
    void zippedGhostData(ZipCompletion completion);
    static std::optional<GhostData> unzippedGhost(std::span<const std::uint8_t> data, std::string* why);
    // Waits until what the queue holds has run (for the tests and the scene's teardown).
    void waitForQueue();
    // From the main thread: waits until every archive begun by any ghost, even one let go since, is built,
    // and the main-thread work it posted has run (a store, the queue's release). Gives up after `limit`
    // (logged), so that a stuck queue cannot hold up a quit; false then.
    static bool waitForArchives(std::chrono::milliseconds limit = kArchiveWaitLimit);

    bool hasGhost() const { return mHasGhost; }
    bool isRecording() const { return mIsRecording; }
    bool isPlaying() const { return mIsPlaying; }
    // Elements as stored: the header and the samples; 0 when empty.
    std::size_t currentSize() const;
    std::size_t bestSize() const;
    int currentSaveIndex() const { return mCurrentSaveIndex; }
    int currentPlayIndex() const { return mCurrentPlayIndex; }
    float playOffsetX() const { return mPlayOffsetX; }
    const GhostData& current() const { return mCurrentGhostData; }
    const GhostData& best() const { return mBestGhostData; }
    // Sets the best ghost as read back from a store.
    void setBest(GhostData ghost);
    VLSprite* bestSprite() const { return mBestSprite.get(); }
    VLSprite* rozaSprite() const { return mRozaSprite.get(); }

private:
    static VLSprite* spriteOf(Roza* roza);

    RefPtr<VLSprite> mBestSprite;
    RefPtr<VLSprite> mRozaSprite;
    WeakRef<Roza> mCurrentRoza;
    int mRozaType = 0;
    bool mIsRecording = false;
    bool mIsPlaying = false;
    GhostData mCurrentGhostData;
    bool mCurrentHasHeader = false;
    GhostData mBestGhostData;
    bool mBestHasHeader = false;
    int mCurrentSaveIndex = 0;
    int mCurrentPlayIndex = 1;
    bool mHasGhost = false;
    float mPlayOffsetX = 0;
    std::shared_ptr<platform::DispatchQueue> mGhostQueue;
};
