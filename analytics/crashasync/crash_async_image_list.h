#pragma once

#include "analytics/crashasync/crash_async_list.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One loaded ELF image: its file name, the address range its loadable segments span, and its GNU build-id
// (the image's identifier in a report; none when the image carries no build-id note).
struct crash_async_image {
    static constexpr std::size_t kMaxName = 512;
    static constexpr std::size_t kMaxBuildId = 32;
    char name[kMaxName] = {};
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::uint8_t buildId[kMaxBuildId] = {};
    std::size_t buildIdLength = 0;

    // base <= address < base + size: an address one past the end belongs to the next image, not this one.
    bool contains(std::uint64_t address) const { return address >= base && address - base < size; }
};

// One line of /proc/<pid>/maps: the range, whether it can be read (a stack's guard cannot), its offset in
// its file, and the file's path (empty for an anonymous mapping), pointing into the line.
struct crash_maps_entry {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool readable = false;
    std::uint64_t offset = 0;
    const char* path = nullptr;
    std::size_t pathLength = 0;
};

// Reads "start-end perms offset dev inode [path]"; false for a line that does not have that shape.
// Async-signal-safe.
bool crash_async_parse_maps_line(const char* line, std::size_t length, crash_maps_entry* entry);

// A function symbol of an image, relocated to where the image is loaded.
struct crash_symbol {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t nameOffset = 0;
};

// What an ELF file's bytes tell of its symbols: every defined function of .symtab and .dynsym, with the
// offset of its name in `names`. Checks every offset and size against the file, so damaged bytes give
// fewer symbols or none, never a read outside them.
struct crash_elf_symbols {
    std::vector<crash_symbol> symbols;
    std::string names;
};
bool crash_elf_read_symbols(std::span<const std::uint8_t> file, std::uint64_t loadBias,
                            crash_elf_symbols* result);

// The GNU build-id among ELF notes (a PT_NOTE segment's bytes); 0 when there is none, else its length
// (copied up to `capacity` bytes).
std::size_t crash_elf_find_build_id(std::span<const std::uint8_t> notes, std::uint8_t* buildId,
                                    std::size_t capacity);

// The symbolication strategies, a bit set: the image symbol tables, and a lookup of language runtime
// metadata that ELF programs do not carry.
enum crash_symbol_strategy : unsigned {
    CRASH_SYMBOL_STRATEGY_NONE = 0,
    CRASH_SYMBOL_STRATEGY_SYMBOL_TABLE = 1u << 0,
    CRASH_SYMBOL_STRATEGY_RUNTIME_METADATA = 1u << 1,
    CRASH_SYMBOL_STRATEGY_ALL = 3,
};

// The images of the process. `loadLoadedImages` (where allocation is allowed) lists every image the
// dynamic loader has mapped and reads the symbols of each image file into one table sorted by address;
// afterwards, lookups are async-signal-safe: an image mapped later is still found at crash time in
// /proc/self/maps (name and range only), read with raw reads into a buffer the list owns.
class crash_async_image_list {
public:
    static constexpr std::size_t kMaxSymbolName = 255;
    static constexpr std::size_t kMapsBufferSize = 8192;

    crash_async_image_list() = default;
    crash_async_image_list(const crash_async_image_list&) = delete;
    crash_async_image_list& operator=(const crash_async_image_list&) = delete;

    // Lists the loaded images and, when `withSymbols`, builds the symbol table; an image whose file cannot
    // be read is listed without symbols. Not async-signal-safe; call once, before any crash-time lookup.
    void loadLoadedImages(bool withSymbols);
    // Adds an image (and its symbols) by hand; for tests and for images listed by other means.
    void append(const crash_async_image& image);
    void addSymbols(const crash_elf_symbols& symbols);

    const crash_async_list<crash_async_image>& images() const { return _images; }
    std::size_t symbolCount() const { return _symbols.size(); }
    // The table's symbol holding the address and its name, or null: a symbol of the listed image that
    // holds the address, whose extent holds it too (a symbol without a size extends to its image's end).
    // Async-signal-safe.
    const crash_symbol* symbolForAddress(std::uint64_t address, const char** name) const;

    // The listed image holding the address, copied into `image`; false when none holds it.
    // Async-signal-safe.
    bool listedImageForAddress(std::uint64_t address, crash_async_image* image) const;
    // The listed image holding the address, copied into `image`; else one found in /proc/self/maps (an
    // ELF file mapped there); false when none holds it. Async-signal-safe.
    bool imageForAddress(std::uint64_t address, crash_async_image* image) const;
    // The image of the address in a maps text, read from `fd` in chunks into `buffer`: the run of lines of
    // one path that holds the address, when its first mapping starts with an ELF header in memory.
    static bool imageInMaps(int fd, char* buffer, std::size_t bufferSize, std::uint64_t address,
                            crash_async_image* image);

private:
    crash_async_list<crash_async_image> _images;
    std::vector<crash_symbol> _symbols;
    std::string _names;
    // The crash-time reading buffer; mutable since reading the maps changes no listed state.
    mutable char _mapsBuffer[kMapsBufferSize] = {};
};

// Finds the symbol that holds `pc` under the strategy and calls `found` with its start address and name
// (cut at kMaxSymbolName characters, in the caller's reach only during the call): CRASH_ESUCCESS, or
// CRASH_ENOTFOUND when no strategy finds one (the runtime-metadata strategy never does). In a listed image
// the table built at load time is searched; in a library opened later, its exported functions as the
// dynamic linker's map shows them. Async-signal-safe; one lookup at a time.
using crash_symbol_found = void (*)(std::uint64_t start, const char* name, void* context);
int crash_async_find_symbol(const crash_async_image_list& list, std::uint64_t pc, unsigned strategy,
                            crash_symbol_found found, void* context);
