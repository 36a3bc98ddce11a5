#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/PlistValue.h"

namespace assetgen {

// The particle textures and particle definition files. "fire.png" is the one texture of the engine's
// particle presets: a near-white blob in stepped rings of falling alpha, so that the particles' colours tint
// it. Two definition files serve the engine's loader as fixtures, one per emitter mode: a gravity-mode
// fountain whose texture is a file beside it, and a radius-mode vortex that carries its texture inside
// itself as Base64 text of a gzip stream of a PNG file.
class ParticleArt {
public:
    static constexpr int kFireSize = 32;
    static constexpr int kSparkSize = 16;
    static constexpr int kRingSize = 16;

    static PixelCanvas fire();
    // A four-pointed glint of spray.
    static PixelCanvas spark();
    // A hollow ring of foam.
    static PixelCanvas ring();

    // "fixtures/particles/fountain.plist": gravity mode, texture "spark.png" beside it.
    static PlistValue fountainDefinition();
    // "fixtures/particles/vortex.plist": radius mode, texture embedded (no "vortex.png" exists).
    static PlistValue vortexDefinition();

    // "fire.png" and "fire-hd.png" at the root; the fixtures under "fixtures/particles/".
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
