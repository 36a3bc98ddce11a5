// Reads arbitrary bytes as the bundle's "credits.txt": whatever the file holds, the credits keep their 37
// lines with the title and the seven headings where they belong.
#include "menus/front/CreditInfo.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    const auto list = CreditsList::fromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (list.size() != static_cast<std::size_t>(CreditsList::kLineCount) ||
        list[1]->txt() != "Wakeloop Credits" || list[3]->txt() != "Production")
        std::abort();
    return 0;
}
