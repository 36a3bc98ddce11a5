#include "analytics/crashasync/crash_async_image_list.h"

#include <cstddef>
#include <cstdint>

// The image reader on arbitrary bytes: as an ELF file, as its notes and as a maps line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    crash_elf_symbols symbols;
    crash_elf_read_symbols(bytes, 0x1000, &symbols);
    for (const crash_symbol& symbol : symbols.symbols) {
        if (symbol.nameOffset >= symbols.names.size())
            __builtin_trap();
    }
    std::uint8_t buildId[crash_async_image::kMaxBuildId];
    crash_elf_find_build_id(bytes, buildId, sizeof buildId);
    crash_maps_entry entry;
    if (crash_async_parse_maps_line(reinterpret_cast<const char*>(data), size, &entry) &&
        (entry.path < reinterpret_cast<const char*>(data) ||
         entry.path + entry.pathLength > reinterpret_cast<const char*>(data) + size))
        __builtin_trap();
    return 0;
}
