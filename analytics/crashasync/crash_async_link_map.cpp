#include "analytics/crashasync/crash_async_link_map.h"

#include "analytics/crashasync/crash_async_read.h"

#include <elf.h>
#include <link.h>

namespace {

constexpr std::size_t kMaxLinkMapEntries = 4096;
constexpr std::size_t kMaxProgramHeaders = 64;
constexpr std::uint64_t kMaxDynamicSymbols = 1u << 20;

template <typename T>
bool readLinkMapValue(std::uint64_t address, T* value) {
    return crash_async_read(address, 0, value, sizeof(T)) == CRASH_ESUCCESS;
}

// A NUL-terminated text of the process, read in pieces that stop at a page's end, so that a name ending
// just before an unmapped page is still read whole.
bool readLinkMapText(std::uint64_t address, char* text, std::size_t capacity) {
    constexpr std::uint64_t kPage = 4096;
    std::size_t at = 0;
    while (at + 1 < capacity) {
        const std::uint64_t here = address + at;
        std::size_t piece = static_cast<std::size_t>(kPage - here % kPage);
        if (piece > capacity - 1 - at)
            piece = capacity - 1 - at;
        if (crash_async_read(here, 0, text + at, piece) != CRASH_ESUCCESS)
            break;
        for (std::size_t i = 0; i < piece; ++i)
            if (text[at + i] == '\0')
                return true;
        at += piece;
    }
    text[at] = '\0';
    return at > 0;
}

// A pointer of the dynamic section: the loader relocates most in place; the kernel's own image keeps them
// relative to its load address.
std::uint64_t dynamicPointer(std::uint64_t value, std::uint64_t bias, std::uint64_t base) {
    return value < base ? value + bias : value;
}

// The number of symbols of a GNU hash table: past the highest bucket, up to the chain entry that ends it.
// The buckets and chains are read a block at a time: each read is a system call, and a large library has
// thousands of buckets.
std::uint64_t gnuHashSymbolCount(std::uint64_t table) {
    std::uint32_t header[4] = {};
    if (crash_async_read(table, 0, header, sizeof header) != CRASH_ESUCCESS || header[0] == 0)
        return 0;
    const std::uint32_t buckets = header[0];
    const std::uint32_t firstSymbol = header[1];
    const std::uint64_t bucketsAt = table + sizeof header + std::uint64_t{header[2]} * sizeof(ElfW(Addr));
    constexpr std::uint32_t kBlock = 256;
    std::uint32_t block[kBlock];
    std::uint32_t highest = 0;
    const std::uint64_t bucketCount = buckets < kMaxDynamicSymbols ? buckets : kMaxDynamicSymbols;
    for (std::uint64_t b = 0; b < bucketCount; b += kBlock) {
        const std::uint64_t count = bucketCount - b < kBlock ? bucketCount - b : kBlock;
        if (crash_async_read(bucketsAt + b * 4, 0, block, count * 4) != CRASH_ESUCCESS)
            return 0;
        for (std::uint64_t i = 0; i < count; ++i)
            highest = block[i] > highest ? block[i] : highest;
    }
    if (highest < firstSymbol)
        return firstSymbol;
    // A chain may end right before an unmapped page, so the chain is read in pieces that stop at a page's
    // end rather than a block that could run past it.
    const std::uint64_t chainsAt = bucketsAt + std::uint64_t{buckets} * 4;
    constexpr std::uint64_t kPage = 4096;
    for (std::uint64_t symbol = highest; symbol < kMaxDynamicSymbols;) {
        const std::uint64_t at = chainsAt + (symbol - firstSymbol) * 4;
        std::uint64_t count = (kPage - at % kPage) / 4;
        count = count == 0 ? 1 : (count < kBlock ? count : kBlock);
        if (crash_async_read(at, 0, block, count * 4) != CRASH_ESUCCESS)
            return 0;
        for (std::uint64_t i = 0; i < count; ++i, ++symbol)
            if (block[i] & 1)
                return symbol + 1;
    }
    return 0;
}

// The number of entries of the image's dynamic symbol table, which no field of the image states: its hash
// table tells. Read only where a symbol is looked up, since it walks the whole table.
std::uint64_t dynamicSymbolCount(const crash_link_map_image& image) {
    std::uint64_t count = 0;
    std::uint32_t chains = 0;
    if (image.gnuHashTable != 0)
        count = gnuHashSymbolCount(image.gnuHashTable);
    else if (image.sysvHashTable != 0 && readLinkMapValue(image.sysvHashTable + 4, &chains))
        count = chains;
    return count > kMaxDynamicSymbols ? 0 : count;
}

// Fills the image from its ELF header and program headers, mapped at the load bias.
bool readImage(std::uint64_t bias, crash_link_map_image* result) {
    ElfW(Ehdr) header;
    if (!readLinkMapValue(bias, &header) ||
        crash_async_strncmp(reinterpret_cast<const char*>(header.e_ident), ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phnum > kMaxProgramHeaders)
        return false;
    ElfW(Phdr) programs[kMaxProgramHeaders];
    if (crash_async_read(bias + header.e_phoff, 0, programs, header.e_phnum * sizeof(ElfW(Phdr))) !=
        CRASH_ESUCCESS)
        return false;
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest = 0;
    std::uint64_t dynamic = 0;
    crash_async_image& image = result->image;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const ElfW(Phdr)& program = programs[i];
        if (program.p_type == PT_LOAD) {
            lowest = program.p_vaddr < lowest ? program.p_vaddr : lowest;
            highest =
                program.p_vaddr + program.p_memsz > highest ? program.p_vaddr + program.p_memsz : highest;
        } else if (program.p_type == PT_DYNAMIC) {
            dynamic = bias + program.p_vaddr;
        } else if (program.p_type == PT_NOTE && image.buildIdLength == 0) {
            std::uint8_t notes[512];
            const std::size_t length = program.p_memsz < sizeof notes ? program.p_memsz : sizeof notes;
            if (crash_async_read(bias + program.p_vaddr, 0, notes, length) == CRASH_ESUCCESS)
                image.buildIdLength =
                    crash_elf_find_build_id({notes, length}, image.buildId, sizeof image.buildId);
        }
    }
    if (lowest >= highest)
        return false;
    image.base = bias + lowest;
    image.size = highest - lowest;
    result->loadBias = bias;

    // The dynamic section, a few entries a read, each read stopping at a page's end: the section may end
    // just before an unmapped page.
    constexpr std::size_t kEntriesPerRead = 16;
    constexpr std::uint64_t kPage = 4096;
    ElfW(Dyn) entries[kEntriesPerRead];
    bool ended = dynamic == 0;
    for (std::size_t first = 0; !ended && first < 256;) {
        const std::uint64_t at = dynamic + first * sizeof(ElfW(Dyn));
        std::size_t count = static_cast<std::size_t>((kPage - at % kPage) / sizeof(ElfW(Dyn)));
        count = count == 0 ? 1 : (count < kEntriesPerRead ? count : kEntriesPerRead);
        if (crash_async_read(at, 0, entries, count * sizeof(ElfW(Dyn))) != CRASH_ESUCCESS)
            break;
        first += count;
        for (std::size_t i = 0; i < count && !ended; ++i) {
            const ElfW(Dyn)& entry = entries[i];
            ended = entry.d_tag == DT_NULL;
            const std::uint64_t pointer = dynamicPointer(entry.d_un.d_ptr, bias, image.base);
            switch (entry.d_tag) {
            case DT_SYMTAB:
                result->symbolTable = pointer;
                break;
            case DT_STRTAB:
                result->stringTable = pointer;
                break;
            case DT_STRSZ:
                result->stringTableSize = entry.d_un.d_val;
                break;
            case DT_GNU_HASH:
                result->gnuHashTable = pointer;
                break;
            case DT_HASH:
                result->sysvHashTable = pointer;
                break;
            default:
                break;
            }
        }
    }
    return true;
}

// The image being read, kept off the stack: a signal handler's stack is small, and one crash is written at
// a time.
crash_link_map_image gLinkMapScratchImage;

// The listed image of an address being compared with the map's, likewise off the stack.
crash_async_image gListedImageScratch;

struct LoadedImagesVisit {
    const crash_async_image_list* listed;
    crash_loaded_image_visitor visit;
    void* context;
};

struct ImageSearch {
    std::uint64_t address;
    crash_link_map_image* image;
    bool found;
};

} // namespace

bool crash_async_link_map_visit(crash_link_map_visitor visit, void* context) {
    std::uint64_t entry = 0;
    if (!readLinkMapValue(reinterpret_cast<std::uint64_t>(&_r_debug.r_map), &entry) || entry == 0)
        return false;
    crash_link_map_image& image = gLinkMapScratchImage;
    for (std::size_t n = 0; entry != 0 && n < kMaxLinkMapEntries; ++n) {
        link_map item;
        if (!readLinkMapValue(entry, &item))
            break;
        image = crash_link_map_image();
        if (readImage(item.l_addr, &image)) {
            if (item.l_name == nullptr || !readLinkMapText(reinterpret_cast<std::uint64_t>(item.l_name),
                                                           image.image.name, sizeof image.image.name))
                image.image.name[0] = '\0';
            if (!visit(image, context))
                break;
        }
        entry = reinterpret_cast<std::uint64_t>(item.l_next);
    }
    return true;
}

bool crash_async_link_map_image_for(std::uint64_t address, crash_link_map_image* image) {
    ImageSearch search{address, image, false};
    crash_async_link_map_visit(
        [](const crash_link_map_image& candidate, void* context) {
            auto* s = static_cast<ImageSearch*>(context);
            if (!candidate.image.contains(s->address))
                return true;
            *s->image = candidate;
            s->found = true;
            return false;
        },
        &search);
    return search.found;
}

int crash_async_link_map_find_symbol(const crash_link_map_image& image, std::uint64_t address,
                                     crash_symbol_found found, void* context) {
    const std::uint64_t symbolCount = dynamicSymbolCount(image);
    if (image.symbolTable == 0 || image.stringTable == 0 || symbolCount == 0)
        return CRASH_ENOTFOUND;
    ElfW(Sym) best{};
    std::uint64_t bestStart = 0;
    // Read a few symbols at a time: each read is a system call.
    ElfW(Sym) symbols[32];
    for (std::uint64_t first = 0; first < symbolCount; first += 32) {
        const std::uint64_t count = symbolCount - first < 32 ? symbolCount - first : 32;
        if (crash_async_read(image.symbolTable + first * sizeof(ElfW(Sym)), 0, symbols,
                             count * sizeof(ElfW(Sym))) != CRASH_ESUCCESS)
            break;
        for (std::uint64_t i = 0; i < count; ++i) {
            const ElfW(Sym)& symbol = symbols[i];
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_value == 0)
                continue;
            const std::uint64_t start = image.loadBias + symbol.st_value;
            if (start > address || start < bestStart ||
                (symbol.st_size != 0 && address - start >= symbol.st_size))
                continue;
            best = symbol;
            bestStart = start;
        }
    }
    if (bestStart == 0 || (image.stringTableSize != 0 && best.st_name >= image.stringTableSize))
        return CRASH_ENOTFOUND;
    char name[crash_async_image_list::kMaxSymbolName + 1];
    if (!readLinkMapText(image.stringTable + best.st_name, name, sizeof name))
        return CRASH_ENOTFOUND;
    found(bestStart, name, context);
    return CRASH_ESUCCESS;
}

void crash_async_visit_loaded_images(const crash_async_image_list& listed, crash_loaded_image_visitor visit,
                                     void* context) {
    LoadedImagesVisit loaded{&listed, visit, context};
    const bool mapRead = crash_async_link_map_visit(
        [](const crash_link_map_image& image, void* data) {
            const auto* v = static_cast<const LoadedImagesVisit*>(data);
            crash_async_image& known = gListedImageScratch;
            if (v->listed->listedImageForAddress(image.image.base, &known) && known.base == image.image.base)
                return v->visit(known, v->context);
            return image.image.name[0] == '\0' || v->visit(image.image, v->context);
        },
        &loaded);
    if (mapRead)
        return;
    const auto& images = listed.images();
    images.beginReading();
    for (const auto* item = images.first(); item; item = images.next(item))
        if (!visit(item->value, context))
            break;
    images.endReading();
}
