#include "engine/core/textures/VLTexturePVR.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/RefPtr.h"
#include "platform/core/Window.h"

#include <cstdlib>
#include <memory>

// Header parsing asks the GL what it supports, so the fuzzer keeps one offscreen context for its life.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static std::unique_ptr<platform::Window> window = platform::Window::open({"fuzz", 16, 16});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pvr = RefPtr<VLTexturePVR>::make();
    if (pvr->unpackPVRv2Data(data, size) || pvr->unpackPVRv3Data(data, size)) {
        for (const VLPVRMipmap& m : pvr->mipmaps())
            if (m.offset > size || m.len > size - m.offset)
                __builtin_trap();
    }
    return 0;
}
