/*
 * Draws two test textures side by side over a painted harbour, with a row of small copies of the
 * first one bobbing below them. Entering the scene loads both textures and builds the atlas from
 * the PNG. Each update advances the clock and rewrites the quads of the atlas, which draw then
 * submits together. The atlas depends on the PNG, and either texture may be missing, so the code
 * tests for them before use and still paints the backdrop.
 */
#include "tools/enginedemo/TexturesScene.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <cmath>

namespace {

constexpr const char* kPngFile = "fixtures/buoy.png";
constexpr const char* kPvrFile = "fixtures/crate_v2_rgba8888.pvr";

} // namespace

VLNode* TexturesScene::scene() {
    return newAutoreleased<TexturesScene>();
}

void TexturesScene::onEnter() {
    VLNode::onEnter();
    setContentSize(VLDirector::sharedDirector()->winSize());
    // The pixel-art fixtures are PVR files written with premultiplied alpha, as the game's art is.
    VLTexture2D::PVRImagesHavePremultipliedAlpha(true);
    VLTextureCache* cache = VLTextureCache::sharedTextureCache();
    _png = cache->addImage(kPngFile);
    _pvr = cache->addImage(kPvrFile);
    // A texture that did not load is null and is passed over. Aliased sampling keeps the pixel
    // edges hard when the art is enlarged.
    for (VLTexture2D* texture : {_png.get(), _pvr.get()})
        if (texture)
            texture->setAliasTexParameters();
    if (_png) {
        platform::Log::info("textures: %s is %ux%u pixels (resolution type %d), %s", kPngFile,
                            _png->pixelsWide(), _png->pixelsHigh(), _png->resolutionType(),
                            _png->description().c_str());
        // The capacity equals the number of quads layOutAtlas writes, so a larger row needs no
        // other change than the constant.
        _atlas = VLTextureAtlas::textureAtlasWithTexture(_png.get(), kBobbingBuoys);
    }
    if (_pvr)
        platform::Log::info("textures: %s is %s", kPvrFile, _pvr->description().c_str());
    scheduleUpdate();
}

void TexturesScene::onExit() {
    unscheduleUpdate();
    // The textures go while the GL context is still there.
    _atlas.reset();
    _png.reset();
    _pvr.reset();
    VLNode::onExit();
}

void TexturesScene::update(float dt) {
    _time += dt;
    layOutAtlas();
}

void TexturesScene::layOutAtlas() {
    // The atlas is made only when the PNG loaded, so past this check _png can be dereferenced.
    if (!_atlas)
        return;
    const CGSize size = contentSize();
    const float side = size.height * 0.12f;
    const float gap = size.width / static_cast<float>(kBobbingBuoys);
    const vlColor4B white{255, 255, 255, 255};
    const float s = _png->maxS(), t = _png->maxT();
    VLTextureAtlas::Quad* quads = _atlas->quads();
    for (unsigned i = 0; i < kBobbingBuoys; ++i) {
        // Each buoy is centred in its own slot. At 480 x 320 points a slot is 40 wide and a buoy
        // 38.4, so the first starts at x = 20 - 19.2 = 0.8.
        const float x = gap * (static_cast<float>(i) + 0.5f) - side / 2;
        const float y =
            size.height * 0.06f + std::sin(_time * 2.5f + static_cast<float>(i) * 0.7f) * side * 0.08f;
        // Image rows run downwards, so the top corners take t = 0 and the bottom ones maxT.
        quads[i].tl = {{x, y + side, 0}, white, {0, 0}};
        quads[i].bl = {{x, y, 0}, white, {0, t}};
        quads[i].tr = {{x + side, y + side, 0}, white, {s, 0}};
        quads[i].br = {{x + side, y, 0}, white, {s, t}};
    }
    // Writing through quads() does not raise the count by itself. The first call here adds 12,
    // later ones add 0.
    _atlas->increaseTotalQuadsWith(kBobbingBuoys - _atlas->totalQuads());
}

void TexturesScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height;
    // Dusk sky over the harbour water.
    vlDrawSolidRect({0, h * 0.3f}, {w, h}, DemoLook::rgb(46, 42, 94));
    vlDrawSolidRect({0, h * 0.62f}, {w, h}, DemoLook::rgb(77, 58, 122));
    vlDrawSolidRect({0, 0}, {w, h * 0.3f}, DemoLook::rgb(31, 72, 120));
    vlDrawSolidRect({0, h * 0.28f}, {w, h * 0.3f}, DemoLook::rgb(121, 184, 207));

    // Premultiplied art: the colour already carries its alpha.
    vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float side = h * 0.45f;
    const float y = h * 0.3f;
    if (_png)
        _png->drawInRect({{w * 0.28f - side / 2, y}, {side, side}});
    if (_pvr)
        _pvr->drawInRect({{w * 0.72f - side / 2, y}, {side, side}});

    // The count stays 0 until the first update has laid the quads out.
    if (_atlas && _atlas->totalQuads()) {
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
        if (program) {
            // Uniforms go to the program in use, so use() comes first.
            program->use();
            program->setUniformsForBuiltins();
            _atlas->drawQuads();
        }
    }
}
