/*
 * Answers which loaded image holds a code address and which function it lies in. Ahead of lookups,
 * the dynamic loader's images are listed and, on request, the symbol tables of their files are
 * gathered into one table sorted by address, with the names in one string. An image lookup tries
 * that list first and then reads the process's memory map. A symbol lookup searches the table, and
 * turns to the loader's link map only for an address that no listed image holds.
 */
#include "analytics/crashasync/crash_async_image_list.h"

#include "analytics/crashasync/crash_async_link_map.h"
#include "analytics/crashasync/crash_async_read.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a value of the file at an offset, when it lies wholly inside.
template <typename T>
bool readAt(std::span<const std::uint8_t> file, std::uint64_t offset, T* value) {
    // Compares by subtraction after the first test, so that a huge offset from a damaged file
    // cannot wrap the sum and pass.
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    // Copied rather than cast, since the offset may not suit the alignment of T.
    std::memcpy(value, file.data() + offset, sizeof(T));
    return true;
}

bool isHexDigit(char c, unsigned* value) {
    if (c >= '0' && c <= '9')
        *value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        *value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        *value = static_cast<unsigned>(c - 'A' + 10);
    else
        return false;
    return true;
}

// A hexadecimal number ending at `stop`; false when empty, too long or not hexadecimal.
bool parseHex(const char*& cursor, const char* end, char stop, std::uint64_t* value) {
    std::uint64_t result = 0;
    std::size_t digits = 0;
    unsigned digit = 0;
    while (cursor < end && isHexDigit(*cursor, &digit)) {
        // Sixteen digits fill the 64 bits exactly; one more would shift the top digit out
        // unnoticed.
        if (++digits > 16)
            return false;
        result = result << 4 | digit;
        ++cursor;
    }
    if (digits == 0 || cursor >= end || *cursor != stop)
        return false;
    // Steps past the stop character, so the next field starts at the cursor. After a failure the
    // cursor may stand in the middle of the number.
    ++cursor;
    *value = result;
    return true;
}

// Skips one field and the spaces after it.
bool skipField(const char*& cursor, const char* end) {
    const char* start = cursor;
    while (cursor < end && *cursor != ' ')
        ++cursor;
    // An empty field is an error, but a field that runs to the end of the line is not: the inode
    // may be the last thing on a line without a path.
    if (cursor == start)
        return false;
    while (cursor < end && *cursor == ' ')
        ++cursor;
    return true;
}

void copyName(char* destination, std::size_t capacity, const char* source, std::size_t length) {
    // Cuts a long name to leave room for the terminator, so the capacity must be at least 1: of
    // 300 characters, a capacity of 256 keeps 255.
    const std::size_t kept = length < capacity - 1 ? length : capacity - 1;
    crash_async_memcpy(destination, source, kept);
    destination[kept] = '\0';
}

// An image file mapped for reading: only the pages its headers and symbol tables lie on are read, not the
// whole file (a graphics driver's library runs to a hundred megabytes).
class MappedFile {
public:
    // Any failure here, an empty file included, leaves the data pointer null, which empty()
    // reports.
    explicit MappedFile(const char* path) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapped =
                mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                _data = static_cast<const std::uint8_t*>(mapped);
                _size = static_cast<std::size_t>(info.st_size);
            }
        }
        // The mapping outlives the descriptor, so closing it here loses nothing and leaves the
        // destructor only the unmapping.
        close(fd);
    }
    ~MappedFile() {
        if (_data)
            munmap(const_cast<std::uint8_t*>(_data), _size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {_data, _size}; }
    bool empty() const { return _data == nullptr; }

private:
    const std::uint8_t* _data = nullptr;
    std::size_t _size = 0;
};

// Carries the state of one load through the untyped pointer of dl_iterate_phdr. The symbols of all
// images gather here and reach the list only after the walk.
struct LoadContext {
    crash_async_image_list* list;
    bool withSymbols;
    crash_elf_symbols symbols;
};

// Called by dl_iterate_phdr for each loaded object. It returns 0 on every path, since any other
// value would end the walk and leave the later images unlisted.
int listImage(dl_phdr_info* info, std::size_t, void* data) {
    auto* load = static_cast<LoadContext*>(data);
    crash_async_image image;
    // These starting values make an object without loadable segments fail the range test below,
    // since the lowest then stays above the highest.
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            lowest = std::min<std::uint64_t>(lowest, header.p_vaddr);
            highest = std::max<std::uint64_t>(highest, header.p_vaddr + header.p_memsz);
        } else if (header.p_type == PT_NOTE && image.buildIdLength == 0) {
            // The notes are read from the loaded image in memory, so the build id is found even
            // when the file cannot be opened.
            const auto* notes = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + header.p_vaddr);
            image.buildIdLength =
                crash_elf_find_build_id({notes, header.p_memsz}, image.buildId, sizeof image.buildId);
        }
    }
    if (lowest >= highest)
        return 0;
    // Spans from the lowest segment to the end of the highest, gaps included: segments at 0x0 of
    // 0x1000 bytes and at 0x2000 of 0x500 bytes give a size of 0x2500.
    image.base = info->dlpi_addr + lowest;
    image.size = highest - lowest;

    // The main program has no name here: its file is the process's executable.
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    if (path.empty()) {
        char exe[crash_async_image::kMaxName] = {};
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        // readlink writes no terminator, so the path takes its length from the return value.
        if (length > 0)
            path.assign(exe, static_cast<std::size_t>(length));
    }
    copyName(image.name, sizeof image.name, path.data(), path.size());
    load->list->append(image);

    // The kernel's own image (vDSO) has no file to read.
    if (!load->withSymbols || path.empty() || path.front() != '/')
        return 0;
    // Symbol values are virtual addresses as the file states them, so the loader's bias is passed
    // and not image.base, which would add the lowest segment address a second time.
    const MappedFile file(path.c_str());
    if (file.empty() || !crash_elf_read_symbols(file.bytes(), info->dlpi_addr, &load->symbols))
        platform::Log::warning("crash reporter: no symbols read from %s", path.c_str());
    return 0;
}

} // namespace

// Splits one line of the memory map. For "1000-3000 r-xp 00002000 08:01 42 /lib/a.so" it gives
// start 0x1000, end 0x3000, readable, offset 0x2000 and the path. The entry is written only on
// success. Its path points into the line without a terminator, so it is good only as long as the
// line's buffer is unchanged.
bool crash_async_parse_maps_line(const char* line, std::size_t length, crash_maps_entry* entry) {
    const char* cursor = line;
    const char* end = line + length;
    crash_maps_entry parsed;
    if (!parseHex(cursor, end, '-', &parsed.start) || !parseHex(cursor, end, ' ', &parsed.end) ||
        parsed.end < parsed.start)
        return false;
    parsed.readable = cursor < end && *cursor == 'r';
    if (!skipField(cursor, end) || !parseHex(cursor, end, ' ', &parsed.offset))
        return false;
    // Device and inode.
    if (!skipField(cursor, end) || !skipField(cursor, end))
        return false;
    while (cursor < end && *cursor == ' ')
        ++cursor;
    std::size_t pathLength = static_cast<std::size_t>(end - cursor);
    // Strips the line ending; a mapping without a path ends with a length of 0, which is still a
    // success.
    while (pathLength > 0 && (cursor[pathLength - 1] == '\n' || cursor[pathLength - 1] == '\r'))
        --pathLength;
    parsed.path = cursor;
    parsed.pathLength = pathLength;
    *entry = parsed;
    return true;
}

// Appends the functions of each usable symbol table to the result, which may already hold those of
// other images. Tables that do not fit the file are skipped. True means that a usable table was
// seen, even when none of its entries was kept.
bool crash_elf_read_symbols(std::span<const std::uint8_t> file, std::uint64_t loadBias,
                            crash_elf_symbols* result) {
    ElfW(Ehdr) header;
    if (!readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(ElfW(Shdr)))
        return false;
    const auto sectionAt = [&](std::uint64_t index, ElfW(Shdr) * section) {
        return index < header.e_shnum && readAt(file, header.e_shoff + index * sizeof(ElfW(Shdr)), section);
    };
    bool anyTable = false;
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) table;
        ElfW(Shdr) strings;
        if (!sectionAt(i, &table) || (table.sh_type != SHT_SYMTAB && table.sh_type != SHT_DYNSYM))
            continue;
        // The symbol table's sh_link is the index of the section with its names. Both sections
        // must lie wholly within the file before pointers into them are formed.
        if (!sectionAt(table.sh_link, &strings) || strings.sh_offset > file.size() ||
            file.size() - strings.sh_offset < strings.sh_size || table.sh_offset > file.size() ||
            file.size() - table.sh_offset < table.sh_size)
            continue;
        anyTable = true;
        const auto* names = reinterpret_cast<const char*>(file.data() + strings.sh_offset);
        // The division drops an incomplete last entry, so every symbol read below lies inside the
        // checked table and the result of readAt needs no test.
        const std::uint64_t count = table.sh_size / sizeof(ElfW(Sym));
        // Room for the whole table at once, still growing geometrically over many images.
        const auto makeRoom = [](auto& container, std::size_t needed) {
            // Reserving just what each image needs would copy everything again for every image.
            // With a capacity of 1000 and a need of 1100, this reserves 2000.
            if (container.capacity() < needed)
                container.reserve(std::max(needed, 2 * container.capacity()));
        };
        makeRoom(result->symbols, result->symbols.size() + count);
        makeRoom(result->names, result->names.size() + strings.sh_size);
        for (std::uint64_t s = 0; s < count; ++s) {
            ElfW(Sym) symbol;
            readAt(file, table.sh_offset + s * sizeof(ElfW(Sym)), &symbol);
            // Keeps only functions defined in this image; an undefined entry is an import whose
            // code lies elsewhere.
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_value == 0 || symbol.st_name >= strings.sh_size)
                continue;
            const char* name = names + symbol.st_name;
            const std::size_t length = strnlen(name, strings.sh_size - symbol.st_name);
            // A length equal to the rest of the string table means that no terminator was found,
            // so the name is skipped along with empty ones.
            if (length == 0 || length == strings.sh_size - symbol.st_name)
                continue;
            const std::uint64_t start = loadBias + symbol.st_value;
            // The name is kept as an offset, not a pointer, because the string may move as it
            // grows. A symbol of size 0 gets an end equal to its start, which the lookup treats as
            // having no known extent.
            result->symbols.push_back(
                {start, start + symbol.st_size, static_cast<std::uint32_t>(result->names.size())});
            result->names.append(name, std::min(length, crash_async_image_list::kMaxSymbolName));
            // The terminator lets the lookup hand out a plain C string from the middle of the
            // joined names.
            result->names.push_back('\0');
        }
    }
    return anyTable;
}

std::size_t crash_elf_find_build_id(std::span<const std::uint8_t> notes, std::uint8_t* buildId,
                                    std::size_t capacity) {
    // Rounds up to the 4-byte padding of notes: 5 becomes 8, and 8 stays 8.
    const auto aligned = [](std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; };
    std::uint64_t offset = 0;
    ElfW(Nhdr) note;
    while (readAt(notes, offset, &note)) {
        const std::uint64_t nameAt = offset + sizeof note;
        // For a name of 4 bytes and a build id of 20, the 12-byte header puts the name at 12, the
        // id at 16 and the next note at 36. The lengths are 32 bits wide and summed in 64, so a
        // false length cannot wrap.
        const std::uint64_t descAt = nameAt + aligned(note.n_namesz);
        const std::uint64_t next = descAt + aligned(note.n_descsz);
        if (next > notes.size() || next <= offset)
            return 0;
        // The length of 4 counts the terminator of "GNU", and the comparison covers it too.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
            std::memcmp(notes.data() + nameAt, "GNU", 4) == 0 && note.n_descsz > 0) {
            const std::size_t copied = std::min<std::size_t>(note.n_descsz, capacity);
            std::memcpy(buildId, notes.data() + descAt, copied);
            return note.n_descsz;
        }
        offset = next;
    }
    return 0;
}

void crash_async_image_list::loadLoadedImages(bool withSymbols) {
    LoadContext load{this, withSymbols, {}};
    dl_iterate_phdr(listImage, &load);
    if (!withSymbols)
        return;
    // The first table is taken over whole rather than copied: it holds megabytes of names.
    if (_symbols.empty() && _names.empty()) {
        _symbols = std::move(load.symbols.symbols);
        _names = std::move(load.symbols.names);
        // Adds nothing but still sorts the table just taken over, which the binary search relies
        // on. The name offsets already count from the start of the string.
        addSymbols({});
    } else {
        addSymbols(load.symbols);
    }
}

void crash_async_image_list::append(const crash_async_image& image) {
    _images.append(image);
}

// Appending may move both containers and the sort reorders the table, all without a lock, so no
// symbol lookup may run meanwhile, and name pointers handed out earlier must no longer be used.
void crash_async_image_list::addSymbols(const crash_elf_symbols& symbols) {
    const auto base = static_cast<std::uint32_t>(_names.size());
    _names += symbols.names;
    _symbols.reserve(_symbols.size() + symbols.symbols.size());
    for (crash_symbol symbol : symbols.symbols) {
        // Offsets count from the start of the added names: with 500 bytes already held, an offset
        // of 20 becomes 520.
        symbol.nameOffset += base;
        _symbols.push_back(symbol);
    }
    // By address; of symbols at one address (aliases), the one reaching furthest last, where the lookup
    // lands.
    std::sort(_symbols.begin(), _symbols.end(), [](const crash_symbol& a, const crash_symbol& b) {
        // Of two symbols at 0x1000 that end at 0x1010 and 0x1040, the second sorts last and is the
        // one found.
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
}

bool crash_async_image_list::listedImageForAddress(std::uint64_t address, crash_async_image* image) const {
    bool found = false;
    _images.beginReading();
    for (const auto* item = _images.first(); item && !found; item = _images.next(item)) {
        // Copies the image out while the list is being read, so the caller keeps no pointer into
        // it. The loop ends by the flag, not by a return, so that endReading is reached.
        if (item->value.contains(address)) {
            *image = item->value;
            found = true;
        }
    }
    _images.endReading();
    return found;
}

bool crash_async_image_list::imageForAddress(std::uint64_t address, crash_async_image* image) const {
    if (listedImageForAddress(address, image))
        return true;
    bool found = false;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Reads through a buffer that belongs to the list object, so two of these fallback lookups
    // must not overlap on one list.
    found = imageInMaps(fd, _mapsBuffer, sizeof _mapsBuffer, address, image);
    close(fd);
    return found;
}

// Reads the map piece by piece and joins its lines into runs, one run at a time. A run is tested
// only once it is complete: when a line starts something else, or after the last line.
bool crash_async_image_list::imageInMaps(int fd, char* buffer, std::size_t bufferSize, std::uint64_t address,
                                         crash_async_image* image) {
    // Consecutive lines of one file from its mapping at offset 0 make one image.
    crash_async_image run;
    bool inRun = false;
    const auto runHolds = [&]() {
        if (!inRun || !run.contains(address))
            return false;
        // A data file may be mapped from offset 0 as well, so the run counts as an image only when
        // its memory begins with the ELF magic.
        char magic[SELFMAG] = {};
        return crash_async_read(run.base, 0, magic, sizeof magic) == CRASH_ESUCCESS &&
               crash_async_strncmp(magic, ELFMAG, SELFMAG) == 0;
    };
    const auto takeLine = [&](const char* line, std::size_t length) {
        crash_maps_entry entry;
        // A line without a file path, such as an anonymous mapping, is passed over and does not
        // end the current run.
        if (!crash_async_parse_maps_line(line, length, &entry) || entry.pathLength == 0 ||
            entry.path[0] != '/') {
            return false;
        }
        // The entry's path has no terminator, so its length bounds the comparison, and the test
        // for the zero rejects a run name that merely begins with that path.
        const bool samePath = inRun && crash_async_strncmp(run.name, entry.path, entry.pathLength) == 0 &&
                              run.name[entry.pathLength] == '\0' && entry.start >= run.base + run.size;
        // A run at 0x1000-0x2000 followed by 0x3000-0x4000 of the same file grows to 0x3000 bytes,
        // the gap included. Offset 0 falls through instead, as the same file mapped once more is a
        // new image.
        if (samePath && entry.offset != 0) {
            run.size = entry.end - run.base;
            return false;
        }
        // The finished run must be tested before the code below replaces it.
        if (runHolds())
            return true;
        // A path too long for the name field starts no run, since a shortened name could never
        // match the lines that follow.
        inRun = entry.offset == 0 && entry.pathLength < sizeof run.name;
        if (inRun) {
            run = crash_async_image();
            copyName(run.name, sizeof run.name, entry.path, entry.pathLength);
            run.base = entry.start;
            run.size = entry.end - entry.start;
        }
        return false;
    };

    std::size_t filled = 0;
    for (;;) {
        ssize_t got = 0;
        do {
            // There is always room left here, because a full buffer is either emptied or moved up
            // below. A read of 0 bytes can therefore only mean the end of the file.
            got = read(fd, buffer + filled, bufferSize - filled);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return false;
        filled += static_cast<std::size_t>(got);
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < filled; ++i) {
            if (buffer[i] != '\n')
                continue;
            if (takeLine(buffer + lineStart, i - lineStart)) {
                *image = run;
                return true;
            }
            lineStart = i + 1;
        }
        if (got == 0) {
            // The last line may lack a newline and is still taken.
            if (lineStart < filled && takeLine(buffer + lineStart, filled - lineStart)) {
                *image = run;
                return true;
            }
            break;
        }
        // A line longer than the buffer is dropped; the rest moves to the front.
        if (lineStart == 0 && filled == bufferSize) {
            filled = 0;
            continue;
        }
        crash_async_memcpy(buffer, buffer + lineStart, filled - lineStart);
        filled -= lineStart;
    }
    // No further line follows the last run to set off its test, so it is tested here.
    if (runHolds()) {
        *image = run;
        return true;
    }
    return false;
}

const crash_symbol* crash_async_image_list::symbolForAddress(std::uint64_t address, const char** name) const {
    // The last symbol starting at or below the address within the address's own image, when its extent (or,
    // sizeless, that image) holds it: the table runs on from one image into the next, and a sizeless
    // symbol at the end of one (_fini) must not name what lies in another.
    crash_async_image image;
    if (!listedImageForAddress(address, &image))
        return nullptr;
    const auto after = std::upper_bound(_symbols.begin(), _symbols.end(), address,
                                        [](std::uint64_t pc, const crash_symbol& s) { return pc < s.start; });
    if (after == _symbols.begin())
        return nullptr;
    // With symbols at 0x1000 and 0x1040 and the address 0x1020, the search stops at 0x1040, and
    // the one before it is the candidate.
    const crash_symbol& symbol = *(after - 1);
    if (symbol.start < image.base || (symbol.end > symbol.start && address >= symbol.end))
        return nullptr;
    *name = _names.data() + symbol.nameOffset;
    // The symbol and its name point into the list's own storage and hold only until symbols are
    // added.
    return &symbol;
}

namespace {

// The image of a library opened after the list was made, kept off the small stack of a signal handler; one
// lookup at a time.
crash_link_map_image gUnlistedImageScratch;

} // namespace

// Passes the function's start and name to the callback when one is found. The result code tells a
// hit from a miss, and a strategy without the symbol table bit is a miss at once.
int crash_async_find_symbol(const crash_async_image_list& list, std::uint64_t pc, unsigned strategy,
                            crash_symbol_found found, void* context) {
    // ELF programs carry no runtime method metadata to search: the symbol tables are all there is.
    if (!(strategy & CRASH_SYMBOL_STRATEGY_SYMBOL_TABLE))
        return CRASH_ENOTFOUND;
    const char* name = nullptr;
    if (const crash_symbol* symbol = list.symbolForAddress(pc, &name)) {
        found(symbol->start, name, context);
        return CRASH_ESUCCESS;
    }
    crash_async_image listed;
    // A listed image has already had its chance in the table, so an address in one that found no
    // symbol ends here.
    if (list.listedImageForAddress(pc, &listed))
        return CRASH_ENOTFOUND;
    // A library opened after the images were listed: its exported functions, read from memory.
    if (!crash_async_link_map_image_for(pc, &gUnlistedImageScratch))
        return CRASH_ENOTFOUND;
    // Uses the image that the call above has just put into the scratch, so nothing may overwrite
    // it between the two.
    return crash_async_link_map_find_symbol(gUnlistedImageScratch, pc, found, context);
}
