/*
 * Records the hero's boat frame by frame into a current ghost and replays a best ghost by moving
 * its own node. update drives both, recording first, while their flags are on.
 * copySavedGhostToBest turns the recording into the best, which zipGhostData deflates at once and
 * zippedGhostData on a serial queue. Sizes and play indices count the header as element 0,
 * although the sample vectors do not hold it. A counter shared by all ghosts lets waitForArchives
 * see work whose ghost has already gone.
 */
#include "race/actors/GhostSprite.h"

#include "career/RozaStats.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/Ship.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Archives begun and not yet released on the main thread, of every ghost.
std::atomic<int>& archivesInFlight() {
    static std::atomic<int> count{0};
    return count;
}

} // namespace

GhostSprite* GhostSprite::ghostWithRoza(Roza* roza) {
    auto* ghost = newAutoreleased<GhostSprite>();
    return ghost->initWithRoza(roza) ? ghost : nullptr;
}

GhostSprite* GhostSprite::ghostWithGhostData(std::span<const std::uint8_t> data, Roza* roza,
                                             std::string* why) {
    auto* ghost = newAutoreleased<GhostSprite>();
    return ghost->initWithGhostData(data, roza, why) ? ghost : nullptr;
}

GhostSprite::GhostSprite() = default;

GhostSprite::~GhostSprite() = default;

// Null when there is no boat, texture or sprite; callers then go on without a picture.
VLSprite* GhostSprite::spriteOf(Roza* roza) {
    VLTexture2D* texture = roza ? roza->createTexture() : nullptr;
    VLSprite* sprite = texture ? VLSprite::spriteWithTexture(texture) : nullptr;
    if (!sprite)
        return nullptr;
    // The boat is drawn into its texture upside down.
    sprite->setFlipY(true);
    sprite->setOpacity(kOpacity);
    return sprite;
}

bool GhostSprite::initWithRoza(Roza* roza) {
    mGhostQueue = platform::DispatchQueue::serial("GhostQueue");
    mCurrentRoza = roza;
    const RozaStats* stats = roza ? roza->stats() : nullptr;
    mRozaType = stats ? stats->rozaInfos().rozaType : 0;
    // A boat that cannot be drawn still records; it only shows nothing.
    if (VLSprite* sprite = spriteOf(roza)) {
        // At first the best ghost is shown with the player's own boat, so both members name one
        // sprite. They differ only after a ghost of another boat type is loaded.
        mRozaSprite = sprite;
        mBestSprite = sprite;
        addChild(sprite);
    }
    commonInit();
    return true;
}

bool GhostSprite::initWithGhostData(std::span<const std::uint8_t> data, Roza* roza, std::string* why) {
    // The data is read before anything is set up, so bad bytes fail with the reason and leave this
    // object untouched.
    std::optional<GhostData> stored = unzippedGhost(data, why);
    if (!stored)
        return false;
    if (!initWithRoza(roza))
        return false;
    // The stored lap was driven by another boat, so that boat's sprite is shown. The player's own
    // stays a hidden child, ready for copySavedGhostToBest to bring it back. If the other boat
    // cannot be drawn, the own sprite stands in.
    if (stored->rozaType != mRozaType) {
        Roza* other = Roza::rozaWithRozaType(stored->rozaType);
        if (VLSprite* sprite = spriteOf(other)) {
            mBestSprite = sprite;
            addChild(sprite);
            if (mRozaSprite)
                mRozaSprite->setVisible(false);
        }
    }
    // Must follow initWithRoza, whose commonInit empties the best ghost.
    setBest(std::move(*stored));
    return true;
}

void GhostSprite::commonInit() {
    mType = kGhost;
    mHittableByProj = false;
    mCurrentGhostData = GhostData{};
    mBestGhostData = GhostData{};
    mCurrentHasHeader = false;
    mBestHasHeader = false;
    // Reserved after the assignments above, since assigning a fresh GhostData may replace the
    // vector's buffer.
    mCurrentGhostData.samples.reserve(GhostData::kMaxSamples);
    mBestGhostData.samples.reserve(GhostData::kMaxSamples);
}

void GhostSprite::setBest(GhostData ghost) {
    if (ghost.samples.size() > GhostData::kMaxSamples)
        ghost.samples.resize(GhostData::kMaxSamples);
    mBestGhostData.rozaType = ghost.rozaType;
    // assign copies into the reserved buffer, which a move would swap for the incoming vector's
    // own.
    mBestGhostData.samples.assign(ghost.samples.begin(), ghost.samples.end());
    mBestHasHeader = true;
}

std::size_t GhostSprite::currentSize() const {
    return mCurrentHasHeader ? mCurrentGhostData.samples.size() + 1 : 0;
}

std::size_t GhostSprite::bestSize() const {
    return mBestHasHeader ? mBestGhostData.samples.size() + 1 : 0;
}

void GhostSprite::startRecording() {
    mIsRecording = true;
    // clear keeps the capacity, so the next lap records without allocating.
    mCurrentGhostData.samples.clear();
    mCurrentHasHeader = false;
}

void GhostSprite::stopRecording() {
    // With the index back at 0, the next recorded frame writes a new header.
    mCurrentSaveIndex = 0;
    mIsRecording = false;
}

void GhostSprite::startPlaying() {
    // Element 0 is the header, so the first sample is element 1.
    mCurrentPlayIndex = 1;
    mHasGhost = bestSize() > 0;
    mIsPlaying = mHasGhost;
}

void GhostSprite::stopPlaying() {
    mCurrentPlayIndex = 1;
    mIsPlaying = false;
}

void GhostSprite::resetPlayingAndRecording() {
    stopPlaying();
    stopRecording();
}

void GhostSprite::saveGhostFrame(const Ship& boat, float) {
    const RaceLayer* race = gameRef();
    saveGhostFrame(boat.position(), boat.rotation(), boat.currentTimeInLap(),
                   race ? race->getTerrainLenght() : 0);
}

void GhostSprite::saveGhostFrame(CGPoint position, float rotation, float timeInLap, float courseLength) {
    // The size includes the header, so recording ends once 3600 samples are held; the rest of a
    // longer lap is dropped.
    if (currentSize() > GhostData::kMaxSamples)
        return;
    // The first step only writes the header. The boat's position is sampled from the second step
    // on.
    if (mCurrentSaveIndex == 0) {
        mCurrentGhostData.rozaType = mRozaType;
        mCurrentGhostData.samples.clear();
        mCurrentHasHeader = true;
    } else {
        // Samples store x within one lap, so playback can add any lap's offset: on a course of
        // 1000, x 2150 is kept as 150. An unknown length of 0 leaves x as it is.
        const float x = courseLength > 0 ? std::fmod(position.x, courseLength) : position.x;
        const std::int16_t r = GhostPosData::rotationFrom(rotation);
        const GhostPosData::Value reference =
            mCurrentGhostData.samples.empty() ? GhostPosData::Value{} : mCurrentGhostData.samples.back();
        // The comparison is with the last kept sample, not the last frame, so slow drift adds up:
        // at 0.03 a frame the first step is skipped, and the second, now 0.06 away, is kept.
        // Before any sample exists the reference is all zeros.
        const bool same = std::fabs(x - reference.posX) <= kSameDistance &&
                          std::fabs(position.y - reference.posY) <= kSameDistance && r == reference.rotation;
        if (!same)
            mCurrentGhostData.samples.push_back({x, position.y, r, timeInLap});
    }
    ++mCurrentSaveIndex;
}

void GhostSprite::playGhostFrame(const Ship& boat) {
    const RaceLayer* race = gameRef();
    playGhostFrame(boat.currentLap(), boat.currentTimeInLap(), race ? race->getTerrainLenght() : 0);
}

void GhostSprite::playGhostFrame(int lap, float timeInLap, float courseLength) {
    const std::size_t size = bestSize();
    // Nothing is played without a ghost, with a header alone (size 1), or once the index has run
    // past the last sample. The sprite then stays where it is.
    if (!mHasGhost || mCurrentPlayIndex < 1 || static_cast<std::size_t>(mCurrentPlayIndex) >= size)
        return;
    // Moves the stored x into the player's lap: on a course of 1000, a sample at 150 lands at 2150
    // in lap 2.
    mPlayOffsetX = courseLength * static_cast<float>(lap);
    const auto& samples = mBestGhostData.samples;
    auto sampleAt = [&](int index) -> const GhostPosData::Value& { return samples[std::size_t(index - 1)]; };
    // Skips samples already in the past but stops at the last one, so the index stays valid. With
    // times 1, 2 and 3 and a lap time of 2.5, index 1 moves to 3 and the sample of time 3 is
    // shown.
    while (timeInLap > sampleAt(mCurrentPlayIndex).time &&
           static_cast<std::size_t>(mCurrentPlayIndex + 1) < size)
        ++mCurrentPlayIndex;
    const GhostPosData::Value& s = sampleAt(mCurrentPlayIndex);
    // False only when even the last sample is older than the lap time; the ghost then keeps its
    // last position.
    if (timeInLap <= s.time) {
        setPosition({mPlayOffsetX + s.posX, s.posY});
        setRotation(static_cast<float>(s.rotation));
    }
    ++mCurrentPlayIndex;
}

void GhostSprite::copySavedGhostToBest() {
    // Without a recorded header the old best and its sprite stay.
    if (currentSize() == 0)
        return;
    mBestGhostData.rozaType = mCurrentGhostData.rozaType;
    mBestGhostData.samples.assign(mCurrentGhostData.samples.begin(), mCurrentGhostData.samples.end());
    mBestHasHeader = true;
    // The new best was driven by the player's own boat, so another boat's sprite, left from a
    // loaded ghost, is removed and the hidden own one is shown again.
    if (mBestSprite != mRozaSprite) {
        if (mBestSprite)
            mBestSprite->removeFromParentAndCleanup(true);
        mBestSprite = mRozaSprite;
        if (mRozaSprite)
            mRozaSprite->setVisible(true);
    }
    // This does not start playback; startPlaying must follow for the new best to be seen.
    mHasGhost = true;
}

void GhostSprite::update(float dt) {
    const RaceLayer* race = gameRef();
    const Ship* hero = race ? race->heroShip() : nullptr;
    if (!hero)
        return;
    if (mIsRecording)
        saveGhostFrame(*hero, dt);
    if (mIsPlaying)
        playGhostFrame(*hero);
}

std::optional<std::vector<std::uint8_t>> GhostSprite::zipGhostData() const {
    if (bestSize() == 0)
        return std::nullopt;
    return GhostData::zipped(mBestGhostData);
}

void GhostSprite::zippedGhostData(ZipCompletion completion) {
    // Copied on the calling thread, so the worker never reads buffers that the race may overwrite
    // at the next lap's end.
    std::optional<GhostData> best;
    if (bestSize() > 0)
        best = mBestGhostData;
    // The queue is created in initWithRoza. Without it the archive is built, and the completion
    // run, before this returns.
    if (!mGhostQueue) {
        if (completion)
            completion(best ? GhostData::zipped(*best) : std::nullopt);
        return;
    }
    // The task keeps the queue alive, so that a ghost let go meanwhile (the scene's teardown) does not wait
    // for the archive; the last reference is dropped on the main thread, never by the queue's own worker.
    archivesInFlight().fetch_add(1);
    mGhostQueue->async(
        [best = std::move(best), completion = std::move(completion), queue = mGhostQueue]() mutable {
            std::optional<std::vector<std::uint8_t>> bytes;
            if (best)
                bytes = GhostData::zipped(*best);
            if (completion)
                completion(std::move(bytes));
            platform::DispatchQueue::main().async([queue = std::move(queue)]() mutable {
                queue.reset();
                // Counted down after the queue is let go, so a count of 0 means that the releases
                // have run as well.
                archivesInFlight().fetch_sub(1);
            });
        });
}

bool GhostSprite::waitForArchives(std::chrono::milliseconds limit) {
    // The completion's own posts to the main queue come before the release, so once the release has run
    // they have too.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The count drops in tasks on the main queue, so this loop must drain that queue itself;
    // merely sleeping on the main thread would never see it reach 0.
    while (archivesInFlight().load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            platform::DispatchQueue::main().drain();
            platform::Log::error(
                "ghost: %d archives still running after %lld ms; not waiting for them any longer",
                archivesInFlight().load(), static_cast<long long>(limit.count()));
            return false;
        }
        // Sleeps only when the main queue had nothing to run, which keeps the wait from spinning.
        if (platform::DispatchQueue::main().drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform::DispatchQueue::main().drain();
    return true;
}

std::optional<GhostData> GhostSprite::unzippedGhost(std::span<const std::uint8_t> data, std::string* why) {
    return GhostData::unzipped(data, why);
}

void GhostSprite::waitForQueue() {
    // The queue is serial, so an empty synchronous task returns after those queued before it.
    // Tasks they posted to the main queue may still be pending.
    if (mGhostQueue)
        mGhostQueue->sync([] {});
}
