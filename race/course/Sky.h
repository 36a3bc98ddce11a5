#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"
#include "race/course/Line.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Track;
class TileWorld;
class VLFiniteTimeAction;
class VLSprite;
class VLSpriteBatchNode;
class VLTexture2D;
namespace platform {
class DispatchQueue;
}

// The backdrop of a race, behind the course. A vertical colour gradient painted once from the track's sky
// orders into a square texture and shown through a repeating sprite; the track's decorations (suns, clouds,
// islands, skylines) in one sprite batch shared by the whole class, moved with parallax and wrapped ahead as
// the course goes by; on seven tracks two background tile worlds of distant scenery that leapfrog each other;
// and on the storm track (unless effects are low) lightning: every 1.9 s a one-in-four chance first prepares
// jagged bolts, then flashes the sky and shows them for 0.3 s with a thunder clap.
//
// The race scene adds the sky at z -3 and, every frame, sets its offset (0.06 of the terrain's) and its scale
// (0.25 + 0.75 of the camera zoom). The bolts' shape is computed on the serial queue "createThunderThread";
// every sprite is made, shown and removed on the main thread, and the queue hands its points over through an
// atomic ready flag.
class Sky : public VLNode {
public:
    static constexpr unsigned kDecoBatchCapacity = 8;
    // The gradient's lines, unscaled, total this; a phone shows them at a quarter, a tablet at half.
    static constexpr float kSkyUnits = 1015;
    // More lines than this would be thinner than a pixel of the texture.
    static constexpr int kMaxSkyLines = 4096;
    static constexpr int kStormTrack = 13;
    static constexpr float kThunderInterval = 1.9f;
    static constexpr float kBoltTime = 0.3f;
    // Zoomed in this far, the sky's sprite would blow the bolts up past the screen: it flashes without them.
    static constexpr float kBoltlessSpriteScale = 3.2f;
    static constexpr int kThunderSound = 32;
    static constexpr float kBackWorldScaleLimit = 0.42f;
    static constexpr const char* kThunderQueue = "createThunderThread";

    // Autoreleased; the race passes 256, its track and the terrain's length. Null without a track.
    [[nodiscard]] static Sky* skyWithTextureSize(int size, Track* track, float terrainLength);

    Sky();
    ~Sky() override;

    // Keeps the track and the course length, reads the window, paints the gradient, places the track's
    // decorations and background worlds, and on the storm track readies the thunder.
    [[nodiscard]] bool initWithTextureSize(int size, Track* track, float terrainLength);

    // Drops the former sky's decoration batch, then makes a new one on "deco.png" with nearest filtering as a
    // child of this sky and fills it with the track's decorations, in the order of the track's table.
    void createDecorObjects();
    // The decoration batch of the latest sky; null before any or after ClearBatchNode.
    static VLSpriteBatchNode* GetDecoBatchNode();
    // Takes the decoration batch out of its sky and lets it go.
    static void ClearBatchNode();
    // The two background worlds of the seven tracks that have them; a map that cannot be read leaves the sky
    // without them (a log line).
    void createBackTileWorldFor(int type);

    // ---- The gradient

    void setupShader();
    // The sprite on the gradient: repeating, anchored at the bottom left; null when no texture can be made.
    VLSprite* generateProceduralSprite();
    // Paints the track's sky orders, from the last band's last line at the bottom up to 1015 units; the
    // texture above them stays black, as does all of it without orders.
    VLTexture2D* generateTexture();
    // A repeating sprite of a picture file, anchored at the bottom left; null when the file cannot be read.
    VLSprite* generateSkyWithFile(const std::string& file);
    // Brings every decoration's home back within the first 0.06 of the course length, by steps of 0.12 of it.
    void reset();

    // ---- Every frame

    float offsetX() const { return _offsetX; }
    // Scrolls the gradient's picture to the offset.
    void setOffsetX(float offsetX);
    // The sky's zoom (held to what fills the screen's height), under which the decorations and background
    // worlds move with parallax and wrap ahead. The sky's own node keeps scale 1.
    float scale() const { return _scale; }
    void setScale(float scale) override;

    // ---- Thunder

    // Every 1.9 s on the storm track: one time in four, prepares bolts, or flashes with the prepared ones.
    void update(float dt) override;
    // Hands the bolts' shape to the thunder queue.
    void createThunderThread();
    // The bolts' shape from the random seed the main thread drew: three or four bolts from near the top of
    // the sky down to the horizon. Runs on the thunder queue.
    static std::vector<Line::Bolt> createThunder(std::uint32_t seed, bool tablet);
    // The bolts' time is up: the bolt batch leaves the sky, then endThunder.
    void endThunderThread(float dt);
    // Removes the shown segments and ends the thunder.
    void endThunder();

    // ---- What the race, the viewer and the tests read

    Track* track() const { return mTrack.get(); }
    float terrainLenght() const { return mTerrainLenght; }
    int textureSize() const { return mTextureSize; }
    int screenW() const { return mScreenW; }
    int screenH() const { return mScreenH; }
    VLSprite* sprite() const { return mSprite.get(); }
    bool hasTileBG() const { return mHasTileBG; }
    TileWorld* tileWorldBack() const { return mTileWorldBack.get(); }
    TileWorld* tileWorldBack2() const { return mTileWorldBack2.get(); }
    float tileWorldSpeedFactor() const { return mTileWorldSpeedFactor; }
    float tileWorldYPosBackup() const { return mTileWorldYPosBackup; }
    float bgTileX1() const { return mBGTileX1; }
    float bgTileX2() const { return mBGTileX2; }
    bool hasThunder() const { return mCreateThunderQueue != nullptr; }
    platform::DispatchQueue* thunderQueue() const { return mCreateThunderQueue.get(); }
    bool isThereAThunder() const { return mIsThereAThunder; }
    bool thunderIsReadyForShow() const;
    const std::vector<RefPtr<Line>>& currentThunderSprites() const { return mCurrentThunderSprites; }
    std::size_t flashCount() const { return mFlashes; }

private:
    // What the thunder queue fills and the main thread reads once the flag is set.
    struct ThunderWork {
        std::atomic<bool> ready{false};
        std::vector<Line::Bolt> bolts;
    };

    void flash();

    RefPtr<Track> mTrack;
    RefPtr<VLSprite> mSprite;
    float mTerrainLenght = 0;
    float _offsetX = 0;
    float _scale = 1;
    int mTextureSize = 0;
    int mScreenW = 0;
    int mScreenH = 0;
    bool mTablet = false;
    float mBGTileX1 = 0;
    float mBGTileX2 = 0;
    float mTileWorldYPosBackup = 0;
    bool mHasTileBG = false;
    float mTileWorldSpeedFactor = 0;
    RefPtr<TileWorld> mTileWorldBack;
    RefPtr<TileWorld> mTileWorldBack2;
    RefPtr<VLFiniteTimeAction> mLightningAction;
    bool mIsThereAThunder = false;
    std::vector<RefPtr<Line>> mCurrentThunderSprites;
    RefPtr<VLSpriteBatchNode> mThunderBatchNode;
    std::shared_ptr<ThunderWork> mThunderWork;
    std::shared_ptr<platform::DispatchQueue> mCreateThunderQueue;
    std::size_t mFlashes = 0;
};
