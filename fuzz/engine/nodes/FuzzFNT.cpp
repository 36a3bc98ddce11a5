#include "engine/nodes/VLBMFontConfiguration.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

#include <algorithm>
#include <string_view>

// Every bitmap-font description goes through this parser: any text must end in a configuration whose
// lookups stay in bounds, or, for the XML and binary forms, in a refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    AutoreleasePool pool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RefPtr<VLBMFontConfiguration> configuration = RefPtr<VLBMFontConfiguration>::make();
    if (!configuration->initWithFNTText(text, "fuzz/font.fnt")) {
        std::string_view start = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
        start.remove_prefix(std::min(start.size(), start.find_first_not_of(" \t\r\n")));
        if (!start.starts_with("<") && !start.starts_with("BMF"))
            __builtin_trap();
        return 0;
    }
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
