// Character-map labels can be described by a property list naming the image, the cell size and the first
// character: any bytes must end in a label whose quads match its text, or in a refusal.
#include "FuzzTextureSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLLabelAtlas.h"
#include "platform/core/AutoreleasePool.h"

#include <cstdlib>

namespace {

// The image a description names is not read from wherever it points: descriptions are read as
// "fuzz/digits.plist", and the image they are meant to name, "digits.png", is in the cache from the start.
constexpr const char* kDescription = "fuzz/digits.plist";
constexpr const char* kImage = "fuzz/digits.png";

void check(VLLabelAtlas& label, const std::string& text) {
    label.setString(text);
    // Every character drawn has its quad, and no quad lies beyond the atlas.
    const VLTextureAtlas* atlas = label.textureAtlas();
    if (!atlas || label.quadsToDraw() != text.size() || label.quadsToDraw() > atlas->totalQuads() ||
        atlas->totalQuads() > atlas->capacity())
        std::abort();
    label.updateAtlasValues();
    label.visit();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzOpenWindowWithTexture(kImage, 120, 32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    auto label = RefPtr<VLLabelAtlas>::make();
    if (!label->initWithString("0123456789", std::span(data, size), kDescription))
        return 0;
    check(*label, "");
    check(*label, "12:34.5\xff\x01 long enough to need more quads than the first text had");
    check(*label, "0");
    return 0;
}
