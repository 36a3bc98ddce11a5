/*
 * Checks how a particle system is built from a property list, either a file or a dictionary made
 * in the test. The loader reads the pool size and life, the keys of the chosen emitter mode, and a
 * texture that is named by file or embedded as Base64 over zlib data. An unusable pool size or
 * file refuses the whole system, while a bad texture only leaves it without one. The helpers write
 * images and encode embedded data, so each failing step can be provoked alone.
 */
#include "engine/nodes/VLParticleSystemQuad.h"

#include "SpriteTestSupport.h"
#include "engine/core/files/VLBase64.h"
#include "platform/core/PngImage.h"

#include <GLES2/gl2.h>
#include <zlib.h>

namespace {

using platform::PropertyValue;

class VLParticleSystemFileTest : public SpriteTest {
protected:
    // The two keys that give a usable pool and life; tests add or remove keys from their own copy.
    static PropertyValue::Dictionary minimal() { return {{"maxParticles", 10}, {"particleLifespan", 2.0}}; }

    // Gives null when the definition is refused. The dictionary is taken by value, so a caller can
    // change its own and use it again.
    static VLParticleSystemQuad* fromDictionary(PropertyValue::Dictionary d, const std::string& path = "") {
        auto* system = newAutoreleased<VLParticleSystemQuad>();
        return system->initWithDictionary(PropertyValue(std::move(d)), path) ? system : nullptr;
    }

    std::string writeImage(const std::string& name, int side) {
        platform::PngImage image(side, side);
        std::fill(image.pixels.begin(), image.pixels.end(), 255);
        const std::string path = _dir.path(name);
        // The name may contain folders, as in "D/E/deeper.png", and these must exist before the
        // image is written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        image.write(path);
        return path;
    }

    // Packs three bytes into 24 bits and writes them as four 6-bit letters. The bytes 'n', 'o',
    // 't' are 0x6E6F74, which splits into 27, 38, 61, 52 and gives "bm90". Missing bytes count as
    // zero and their letters become '=': one leftover byte ends in "==", two end in "=".
    static std::string base64(const std::vector<std::uint8_t>& bytes) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const unsigned n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
            out += alphabet[n >> 18 & 63];
            out += alphabet[n >> 12 & 63];
            out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
            out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        }
        return out;
    }

    static std::vector<std::uint8_t> zlibOf(const std::vector<std::uint8_t>& bytes) {
        // compress() needs room for the worst case and writes the real size back into length. The
        // resize then cuts the unused tail, which would otherwise be encoded as part of the data.
        uLongf length = compressBound(bytes.size());
        std::vector<std::uint8_t> out(length);
        compress(out.data(), &length, bytes.data(), bytes.size());
        out.resize(length);
        return out;
    }
};

TEST_F(VLParticleSystemFileTest, TheGravityFixtureLoadsWithItsTextureBesideIt) {
    VLParticleSystemQuad* system =
        VLParticleSystemQuad::particleWithFile("fixtures/particles/fountain.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->totalParticles(), 120u);
    // 120 particles at 80 a second means a life of 1.5 s.
    EXPECT_FLOAT_EQ(system->emissionRate(), 80) << "the pool over the life";
    EXPECT_EQ(system->emitterMode(), VLParticleSystem::kVLParticleModeGravity);
    EXPECT_EQ(system->gravity(), (CGPoint{0, -300}));
    EXPECT_EQ(system->speed(), 260.0f);
    EXPECT_EQ(system->position(), (CGPoint{160, 40})) << "the source position moves the node";
    // The position went to the node, so the source offset must be zero; keeping both would shift
    // the emitter twice.
    EXPECT_EQ(system->sourcePosition(), (CGPoint{0, 0}));
    EXPECT_EQ(system->duration(), -1.0f);
    ASSERT_NE(system->texture(), nullptr);
    // Equal pointers show that the name in the definition was joined to its folder and loaded
    // through the shared cache.
    EXPECT_EQ(system->texture(),
              VLTextureCache::sharedTextureCache()->addImage("fixtures/particles/spark.png"));
    // Blend (1, 771) with a premultiplied texture: the colours get premultiplied.
    EXPECT_EQ(system->blendFunc(), (vlBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(system->doesOpacityModifyRGB());
}

TEST_F(VLParticleSystemFileTest, TheRadiusFixtureCarriesItsTextureInside) {
    VLParticleSystemQuad* system = VLParticleSystemQuad::particleWithFile("fixtures/particles/vortex.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->emitterMode(), VLParticleSystem::kVLParticleModeRadius);
    EXPECT_EQ(system->startRadius(), 80.0f);
    EXPECT_EQ(system->startRadiusVar(), 10.0f);
    EXPECT_EQ(system->endRadius(), 0.0f);
    EXPECT_EQ(system->endRadiusVar(), 0.0f) << "no key: always 0";
    EXPECT_EQ(system->rotatePerSecond(), 180.0f);
    ASSERT_NE(system->texture(), nullptr);
    EXPECT_EQ(system->texture()->contentSizeInPixels(), (CGSize{16, 16}));
    // The second load must return the same texture object and not decode the embedded image again.
    VLParticleSystemQuad* again = VLParticleSystemQuad::particleWithFile("fixtures/particles/vortex.plist");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture(), system->texture()) << "found in the cache under the joined name";
}

TEST_F(VLParticleSystemFileTest, TextureNamesAreJoinedToTheDefinitionsFolder) {
    const std::string folder = _dir.path("D");
    // The two images differ in size, so the width alone tells which file was loaded.
    writeImage("D/plain.png", 4);
    writeImage("D/E/deeper.png", 8);
    struct Case {
        std::string textureFileName;
        float expectedSide;
    };
    const Case cases[] = {
        {"plain.png", 4},           // no folder: joined to D
        {folder + "/plain.png", 4}, // already in D: unchanged
        {"E/deeper.png", 8},        // another folder: joined below D
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textureFileName);
        // The same definition file is overwritten for each case, so only the texture name changes.
        writeText("D/def.plist", plist("<key>maxParticles</key><integer>4</integer>"
                                       "<key>particleLifespan</key><real>1</real>"
                                       "<key>textureFileName</key><string>" +
                                       c.textureFileName + "</string>"));
        VLParticleSystemQuad* system = VLParticleSystemQuad::particleWithFile(folder + "/def.plist");
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->texture(), nullptr);
        EXPECT_EQ(system->texture()->contentSizeInPixels().width, c.expectedSide);
    }
}

TEST_F(VLParticleSystemFileTest, AbsentKeysReadAsZero) {
    PropertyValue::Dictionary d = minimal();
    d["emitterType"] = 0;
    // Shows two things: a string is converted here, and further down the same key is ignored once
    // the mode is unknown.
    d["speed"] = "25"; // numeric strings read as numbers
    d["sourcePositionx"] = 7;
    VLParticleSystemQuad* system = fromDictionary(d);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->speed(), 25.0f);
    EXPECT_EQ(system->radialAccel(), 0.0f);
    EXPECT_EQ(system->tangentialAccel(), 0.0f);
    // Only the x key is given, so y falls back to 0.
    EXPECT_EQ(system->position(), (CGPoint{7, 0}));
    EXPECT_EQ(system->texture(), nullptr) << "no texture named: the system draws nothing";

    d["emitterType"] = 5; // neither mode: no mode keys are read
    VLParticleSystemQuad* other = fromDictionary(d);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->speed(), 0.0f);

    // Without a pool size the pool is empty; without a life each particle dies at its first step.
    VLParticleSystemQuad* noPool = fromDictionary({{"particleLifespan", 2.0}});
    ASSERT_NE(noPool, nullptr);
    EXPECT_EQ(noPool->totalParticles(), 0u);
    VLParticleSystemQuad* noLife = fromDictionary({{"maxParticles", 10}});
    ASSERT_NE(noLife, nullptr);
    EXPECT_EQ(noLife->totalParticles(), 10u);
    EXPECT_EQ(noLife->life(), 0.0f);
    for (VLParticleSystemQuad* system : {noPool, noLife}) {
        system->update(0.5f);
        system->update(0.5f);
        EXPECT_EQ(system->particleCount(), 0u);
        system->visit();
    }
}

TEST_F(VLParticleSystemFileTest, BadDefinitionsAreRefusedOrLeftWithoutTexture) {
    platform::PngImage tiny(2, 2);
    const std::vector<std::uint8_t> png = tiny.encode();
    const std::vector<std::uint8_t> notAnImage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    struct Case {
        const char* what;
        PropertyValue::Dictionary dictionary;
        bool loads;
        bool hasTexture;
    };
    // Both helpers take the dictionary by value and return the changed copy, so the cases don't
    // affect one another.
    auto with = [](PropertyValue::Dictionary d, const char* key, PropertyValue value) {
        d[key] = std::move(value);
        return d;
    };
    auto without = [](PropertyValue::Dictionary d, const char* key) {
        d.erase(key);
        return d;
    };
    // The embedded image cases each break one stage of the decoding: text that isn't Base64,
    // Base64 without zlib data, and zlib data that holds no image.
    const Case cases[] = {
        {"no pool size", without(minimal(), "maxParticles"), true, false},
        {"negative pool", with(minimal(), "maxParticles", -5), false, false},
        {"huge pool", with(minimal(), "maxParticles", 1u << 30), false, false},
        {"pool past the limit", with(minimal(), "maxParticles", VLParticleSystem::kMaxParticles + 1), false,
         false},
        {"no life", without(minimal(), "particleLifespan"), true, false},
        {"negative life", with(minimal(), "particleLifespan", -1), true, false},
        {"embedded image", with(minimal(), "textureImageData", base64(zlibOf(png))), true, true},
        {"not Base64", with(minimal(), "textureImageData", "%%%%"), true, false},
        {"not compressed", with(minimal(), "textureImageData", base64(png)), true, false},
        {"not an image", with(minimal(), "textureImageData", base64(zlibOf(notAnImage))), true, false},
        {"missing file", with(minimal(), "textureFileName", "nowhere.png"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLParticleSystemQuad* system = fromDictionary(c.dictionary);
        ASSERT_EQ(system != nullptr, c.loads);
        if (system) {
            EXPECT_EQ(system->texture() != nullptr, c.hasTexture);
            // Definitions that load with odd values, such as a life of -1, must still step and
            // draw with the particle count inside the pool.
            system->update(0.5f);
            EXPECT_LE(system->particleCount(), system->totalParticles());
            system->visit();
        }
        // Embedded textures are looked up in the cache by name, and these cases give none. Without
        // clearing, a broken image could find the texture of the good case before it and seem to
        // load.
        VLTextureCache::sharedTextureCache()->removeAllTextures();
    }
    EXPECT_EQ(VLParticleSystem::particleWithFile("no/such/file.plist"), nullptr);
    // Well-formed XML whose root is an array and not a dictionary, so it parses but can't describe
    // a system.
    writeText("array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    EXPECT_EQ(VLParticleSystem::particleWithFile(_dir.path("array.plist")), nullptr);
}

} // namespace
