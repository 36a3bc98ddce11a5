// Particle definition files as they arrive: any bytes go through the property-list reader and the particle
// loader (settings, texture by name, embedded Base64 and gzip image), and the system then runs a few
// updates on whatever settings it read.
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLParticleSystem.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Random.h"
#include "platform/core/Window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

// Embedded images become textures, so the fuzzer keeps one offscreen GL context for its life.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static std::unique_ptr<platform::Window> window = platform::Window::open({"fuzz", 16, 16});
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Random::shared().seed(1);
    {
        AutoreleasePool pool;
        const auto root = platform::PropertyValue::fromPlist(std::span<const std::uint8_t>(data, size));
        if (root) {
            auto system = RefPtr<VLParticleSystem>::make();
            if (system->initWithDictionary(*root, "fuzz")) {
                if (system->particleCount() > system->totalParticles() ||
                    system->totalParticles() > VLParticleSystem::kMaxParticles)
                    __builtin_trap();
                for (int i = 0; i < 3; ++i)
                    system->update(0.1f);
                if (system->particleCount() > system->totalParticles())
                    __builtin_trap();
            }
        }
        pool.drain();
    }
    VLTextureCache::purgeSharedTextureCache();
    VLDirector::purgeSharedDirector();
    return 0;
}
