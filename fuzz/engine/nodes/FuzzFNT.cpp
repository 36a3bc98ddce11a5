#include "engine/nodes/VLBMFontConfiguration.h"
#include "platform/AutoreleasePool.h"
#include "platform/Log.h"
#include "platform/RefPtr.h"

#include <string_view>

// Every bitmap-font description goes through this parser: any text must end in a configuration whose
// lookups stay in bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    AutoreleasePool pool;
    RefPtr<VLBMFontConfiguration> configuration = RefPtr<VLBMFontConfiguration>::make();
    if (!configuration->initWithFNTText(std::string_view(reinterpret_cast<const char*>(data), size),
                                        "fuzz/font.fnt"))
        __builtin_trap();
    int sum = configuration->commonHeight();
    for (char32_t c : configuration->characterSet()) {
        const BMFontDef* definition = configuration->fontDef(c);
        if (!definition || definition->rect.size.width < 0 || definition->rect.size.height < 0)
            __builtin_trap();
        sum += definition->xAdvance + configuration->kerningAmount(c, c);
    }
    (void)configuration->description();
    return sum == 42 ? 0 : 0;
}
