#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/RefPtr.h"

class Track;
class VLSpriteBatchNode;

// The backdrop of a race, behind the course: the track's decorations (suns, clouds, islands, skylines) in
// one sprite batch shared by the whole class, so that the race scene can let it go when it is torn down.
class Sky : public VLNode {
public:
    static constexpr unsigned kDecoBatchCapacity = 8;

    // Autoreleased; the race passes 256, its track and the terrain's length.
    [[nodiscard]] static Sky* skyWithTextureSize(int size, Track* track, float terrainLength);

    Sky();
    ~Sky() override;

    // Keeps the track and the course length, reads the window, and places the track's decorations.
    [[nodiscard]] bool initWithTextureSize(int size, Track* track, float terrainLength);

    // Drops the former sky's decoration batch, then makes a new one on "deco.png" with nearest filtering as a
    // child of this sky and fills it with the track's decorations, in the order of the track's table.
    void createDecorObjects();

    // The decoration batch of the latest sky; null before any or after ClearBatchNode.
    static VLSpriteBatchNode* GetDecoBatchNode();
    // Takes the decoration batch out of its sky and lets it go.
    static void ClearBatchNode();

    Track* track() const { return mTrack.get(); }
    float terrainLenght() const { return mTerrainLenght; }
    int textureSize() const { return mTextureSize; }
    int screenW() const { return mScreenW; }
    int screenH() const { return mScreenH; }

private:
    RefPtr<Track> mTrack;
    float mTerrainLenght = 0;
    int mTextureSize = 0;
    int mScreenW = 0;
    int mScreenH = 0;
};
