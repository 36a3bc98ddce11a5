/*
 * Paints three small particle textures and builds two particle definitions as property-list
 * dictionaries, then stores them in the bundle. The textures are drawn with hard-edged canvas
 * shapes. One definition refers to its texture by file name, while the other encodes the ring
 * texture into its own text. The write method ties them together and decides the paths, so the
 * file name inside the fountain definition has to agree with the path used there.
 */
#include "tools/assetgen/draw/ParticleArt.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PlistWriter.h"
#include "tools/assetgen/draw/TextureFixtures.h"

namespace assetgen {

namespace {

using P = Palette;

// The settings every definition carries, in the loader's order.
void common(PlistValue& d, int maxParticles, double angle, double angleVariance, double duration) {
    d.setInteger("maxParticles", maxParticles);
    d.setReal("angle", angle);
    d.setReal("angleVariance", angleVariance);
    d.setReal("duration", duration);
    d.setInteger("blendFuncSource", 1);        // GL_ONE
    d.setInteger("blendFuncDestination", 771); // GL_ONE_MINUS_SRC_ALPHA
}

// Joins the prefix and each channel name into a key, so "startColor" yields "startColorRed"
// through "startColorAlpha".
void color(PlistValue& d, const char* prefix, double r, double g, double b, double a) {
    const std::string p(prefix);
    d.setReal(p + "Red", r);
    d.setReal(p + "Green", g);
    d.setReal(p + "Blue", b);
    d.setReal(p + "Alpha", a);
}

} // namespace

PixelCanvas ParticleArt::fire() {
    PixelCanvas c(kFireSize, kFireSize);
    // The centre is 32 / 2 - 1 = 15, so the widest disc covers 0 to 30 and the last row and column
    // stay clear.
    const int centre = kFireSize / 2 - 1;
    // Outer rings first, each a step more opaque than the one around it.
    struct Ring {
        int radius;
        std::uint8_t alpha;
    };
    // The order matters: in reverse, the disc of radius 15 would cover all the smaller ones. Only
    // the innermost, of radius 3, takes the core colour.
    constexpr Ring rings[] = {{15, 36}, {12, 84}, {9, 140}, {6, 200}, {3, 255}};
    for (const Ring& ring : rings)
        c.fillCircle(centre, centre, ring.radius,
                     (ring.radius > 3 ? P::kSunGlow : P::kSunCore).withAlpha(ring.alpha));
    // A dithered seam between the two outer rings keeps the step from reading as a hard disc edge.
    for (int y = 0; y < kFireSize; ++y)
        for (int x = 0; x < kFireSize; ++x) {
            const int dx = x - centre, dy = y - centre;
            const int d2 = dx * dx + dy * dy;
            // The band holds squared distances from 122 to 169, and at level 0.5 half of the
            // dither cells are picked. Those inside the disc of radius 12 drop from alpha 84 to
            // 36, the value of the ring outside it; the others already have it.
            if (d2 > 11 * 11 && d2 <= 13 * 13 && PixelCanvas::ditherPicks(x, y, 0.5))
                c.set(x, y, P::kSunGlow.withAlpha(36));
        }
    return c;
}

PixelCanvas ParticleArt::spark() {
    PixelCanvas c(kSparkSize, kSparkSize);
    const int m = kSparkSize / 2 - 1;
    // The centre is 7, so the faint arms run 6 pixels each way, from 1 to 13, and the bright ones
    // 3 pixels, from 4 to 10. The bright arms come second so that they replace the faint pixels.
    c.hline(1, kSparkSize - 3, m, P::kGlint.withAlpha(160));
    c.vline(m, 1, kSparkSize - 3, P::kGlint.withAlpha(160));
    c.hline(4, kSparkSize - 6, m, P::kFoam);
    c.vline(m, 4, kSparkSize - 6, P::kFoam);
    c.fillCircle(m, m, 1, P::kFoam);
    return c;
}

PixelCanvas ParticleArt::ring() {
    PixelCanvas c(kRingSize, kRingSize);
    // With the centre at 7, the faint outer rim reaches from 1 to 13, and the middle stays
    // transparent.
    const int m = kRingSize / 2 - 1;
    c.strokeCircle(m, m, 6, P::kFoam.withAlpha(140));
    c.strokeCircle(m, m, 5, P::kFoam);
    return c;
}

PlistValue ParticleArt::fountainDefinition() {
    PlistValue d;
    common(d, 120, 90, 15, -1);
    color(d, "startColor", 0.6, 0.85, 1.0, 1.0);
    color(d, "startColorVariance", 0.1, 0.1, 0.0, 0.0);
    color(d, "finishColor", 0.2, 0.4, 0.8, 0.0);
    color(d, "finishColorVariance", 0.0, 0.0, 0.0, 0.0);
    d.setReal("startParticleSize", 12);
    d.setReal("startParticleSizeVariance", 4);
    d.setReal("finishParticleSize", 4);
    d.setReal("finishParticleSizeVariance", 0);
    d.setReal("sourcePositionx", 160);
    d.setReal("sourcePositiony", 40);
    d.setReal("sourcePositionVariancex", 6);
    d.setReal("sourcePositionVariancey", 0);
    d.setReal("rotationStart", 0);
    d.setReal("rotationStartVariance", 45);
    d.setReal("rotationEnd", 180);
    d.setReal("rotationEndVariance", 0);
    d.setInteger("emitterType", 0);
    d.setReal("gravityx", 0);
    // Gravity works against the upward launch. At speed 260 a particle stops rising after 260 /
    // 300, about 0.87 seconds, some 113 units above its source, and falls for the rest of its 1.5
    // second life (variances aside).
    d.setReal("gravityy", -300);
    d.setReal("speed", 260);
    d.setReal("speedVariance", 40);
    d.setReal("radialAcceleration", 0);
    d.setReal("radialAccelVariance", 0);
    d.setReal("tangentialAcceleration", 0);
    d.setReal("tangentialAccelVariance", 10);
    d.setReal("particleLifespan", 1.5);
    d.setReal("particleLifespanVariance", 0.25);
    // This name is relative to the definition, so it must match the spark file that write puts in
    // the same folder.
    d.setString("textureFileName", "spark.png");
    return d;
}

PlistValue ParticleArt::vortexDefinition() {
    PlistValue d;
    common(d, 90, 0, 360, -1);
    color(d, "startColor", 1.0, 0.8, 0.4, 1.0);
    color(d, "startColorVariance", 0.0, 0.2, 0.2, 0.0);
    color(d, "finishColor", 0.9, 0.3, 0.5, 0.2);
    color(d, "finishColorVariance", 0.0, 0.0, 0.0, 0.0);
    d.setReal("startParticleSize", 10);
    d.setReal("startParticleSizeVariance", 2);
    d.setReal("finishParticleSize", -1);
    d.setReal("finishParticleSizeVariance", 0);
    d.setReal("sourcePositionx", 160);
    d.setReal("sourcePositiony", 120);
    d.setReal("sourcePositionVariancex", 0);
    d.setReal("sourcePositionVariancey", 0);
    d.setReal("rotationStart", 0);
    d.setReal("rotationStartVariance", 0);
    d.setReal("rotationEnd", 0);
    d.setReal("rotationEndVariance", 0);
    d.setInteger("emitterType", 1);
    d.setReal("maxRadius", 80);
    d.setReal("maxRadiusVariance", 10);
    d.setReal("minRadius", 0);
    // At 180 degrees per second, a life of 3 seconds turns a particle through 540 degrees, one and
    // a half turns, while its radius goes from 80 to 0.
    d.setReal("rotatePerSecond", 180);
    d.setReal("rotatePerSecondVariance", 20);
    d.setReal("particleLifespan", 3);
    d.setReal("particleLifespanVariance", 0.5);
    d.setString("textureFileName", "vortex.png");
    const std::vector<std::uint8_t> png = ring().image().encode();
    // A reader has to undo the layers in reverse: Base64, then gzip, then PNG. Base64 is needed
    // because the property list holds this value as a string.
    d.setString("textureImageData", PlistWriter::base64(TextureFixtures::gzip(png)));
    return d;
}

void ParticleArt::write(BundleWriter& bundle) {
    const PixelCanvas art = fire();
    bundle.writePng("fire.png", art.image());
    // The large image is the same canvas doubled to 64 x 64, so the two sizes cannot drift apart.
    bundle.writePng("fire-hd.png", art.scaled(2).image());
    bundle.writePng("fixtures/particles/spark.png", spark().image());
    bundle.writeText("fixtures/particles/fountain.plist", PlistWriter::write(fountainDefinition()));
    bundle.writeText("fixtures/particles/vortex.plist", PlistWriter::write(vortexDefinition()));
}

} // namespace assetgen
