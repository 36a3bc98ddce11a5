#pragma once

#include "engine/core/scene/VLNode.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "platform/core/RefPtr.h"

// Textures from the generated fixtures: the course buoy from its PNG (the "-hd" file on retina screens)
// beside the cargo crate from its RGBA8888 PVR file, both at the same size in points, over a harbour
// backdrop; below them a row of small buoys bobs on the water, drawn from one texture atlas in one call.
class TexturesScene : public VLNode {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    static constexpr unsigned kBobbingBuoys = 12;

    void layOutAtlas();

    float _time = 0;
    RefPtr<VLTexture2D> _png;
    RefPtr<VLTexture2D> _pvr;
    RefPtr<VLTextureAtlas> _atlas;
};
