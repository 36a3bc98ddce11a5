/*
 * Drives the crash reporter's image list from two sides: the running test program itself, and
 * small hand-built inputs whose right answers are known. The program's own file, address range and
 * marker function show that images and symbols are found in a real process. Made-up images, maps
 * lines, ELF notes and a damaged copy of the executable then probe the limits of the lookups and
 * parsers. Symbol lookups report through a callback, which copies the result into a struct for the
 * test to compare.
 */
#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// C linkage keeps the symbol name unmangled, so a lookup can be compared with the plain text. The
// function stays out of the anonymous namespace and is not inlined, so that it has a named body of
// its own to find.
extern "C" __attribute__((noinline)) int crash_image_list_test_marker(int value) {
    asm volatile("" ::: "memory");
    return value * 3 + 1;
}

namespace {

std::uint64_t address(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

std::uint64_t markerAddress() {
    return address(reinterpret_cast<const void*>(&crash_image_list_test_marker));
}

std::string selfPath() {
    char path[4096] = {};
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

struct Found {
    std::uint64_t start = 0;
    std::string name;
};

// The context must point to a Found. The name is copied into a std::string, so it can be compared
// after the lookup has returned.
void remember(std::uint64_t start, const char* name, void* context) {
    auto* found = static_cast<Found*>(context);
    found->start = start;
    found->name = name;
}

TEST(crash_async_image_listTest, listsThisProgramWithItsBuildIdRangeAndSymbols) {
    crash_async_image_list list;
    // With true the symbols are read along with the images; with false, as in the maps test below,
    // the symbol count stays at 0.
    list.loadLoadedImages(true);
    EXPECT_GT(list.images().count(), 1u);
    crash_async_image image;
    ASSERT_TRUE(list.imageForAddress(markerAddress(), &image));
    EXPECT_EQ(selfPath(), image.name);
    EXPECT_EQ(20u, image.buildIdLength); // the linker's default SHA-1 build-id
    // The range is half-open: base and base + size - 1 belong to the image, base + size and base -
    // 1 do not.
    EXPECT_TRUE(image.contains(image.base));
    EXPECT_TRUE(image.contains(image.base + image.size - 1));
    EXPECT_FALSE(image.contains(image.base + image.size));
    EXPECT_FALSE(image.contains(image.base - 1));

    // Its symbols, and a library's, only under the table strategy.
    EXPECT_GT(list.symbolCount(), 0u);
    Found found;
    // One byte past the start is an address inside the function, yet the start reported must be
    // that of the function and not the address asked for.
    ASSERT_EQ(CRASH_ESUCCESS, crash_async_find_symbol(list, markerAddress() + 1, CRASH_SYMBOL_STRATEGY_ALL,
                                                      remember, &found));
    EXPECT_EQ("crash_image_list_test_marker", found.name);
    EXPECT_EQ(markerAddress(), found.start);
    // A library's exported function is found through its dynamic symbols.
    Found library;
    ASSERT_EQ(CRASH_ESUCCESS,
              crash_async_find_symbol(list, address(reinterpret_cast<const void*>(&getpid)),
                                      CRASH_SYMBOL_STRATEGY_SYMBOL_TABLE, remember, &library));
    EXPECT_NE(std::string::npos, library.name.find("getpid"));

    // The marker has a symbol, as found above, but neither of these strategies may consult the
    // symbol table, so the lookup has to come back empty.
    for (unsigned strategy :
         {unsigned{CRASH_SYMBOL_STRATEGY_NONE}, unsigned{CRASH_SYMBOL_STRATEGY_RUNTIME_METADATA}})
        EXPECT_EQ(CRASH_ENOTFOUND, crash_async_find_symbol(list, markerAddress(), strategy, remember, &found))
            << strategy;
    // Address 0x10 lies in no loaded image, so even the full strategy has nothing to report.
    EXPECT_EQ(CRASH_ENOTFOUND,
              crash_async_find_symbol(list, 0x10, CRASH_SYMBOL_STRATEGY_ALL, remember, &found));
}

// The two images cover 0x1000 to 0x3000 and 0x5000 to 0x6000, leaving a gap between them. Only the
// first has symbols.
TEST(crash_async_image_listTest, cutsLongNamesPrefersSizedAliasesAndBoundsSymbolsByTheirImage) {
    crash_async_image_list list;
    crash_async_image first;
    first.base = 0x1000;
    first.size = 0x2000;
    list.append(first);
    crash_async_image second = first;
    second.base = 0x5000;
    second.size = 0x1000;
    list.append(second);
    crash_elf_symbols symbols;
    const std::string longName(400, 'x');
    // Offset of "_fini" in the name table: 4 bytes for "a" and "b" with their terminators, then
    // kMaxSymbolName letters, then one terminator.
    const std::uint32_t finiName = 4 + crash_async_image_list::kMaxSymbolName + 1;
    // Each entry is start, end and name offset; equal start and end mean no size. The entries are
    // deliberately not in address order.
    symbols.symbols = {
        {0x2000, 0x2000, 0}, {0x2000, 0x2100, 2}, {0x1000, 0x1010, 4}, {0x2800, 0x2800, finiName}};
    symbols.names = std::string("a\0b\0", 4) + longName.substr(0, crash_async_image_list::kMaxSymbolName);
    symbols.names += std::string("\0_fini\0", 7);
    list.addSymbols(symbols);
    Found found;
    // Both "a" and "b" start at 0x2000, but "a" has no size while "b" runs to 0x2100 and so covers
    // 0x2050; the sized one must win.
    ASSERT_EQ(CRASH_ESUCCESS, crash_async_find_symbol(list, 0x2050, 1, remember, &found));
    EXPECT_EQ("b", found.name);
    ASSERT_EQ(CRASH_ESUCCESS, crash_async_find_symbol(list, 0x1000, 1, remember, &found));
    // The name in the table is exactly kMaxSymbolName letters long, and must come back whole.
    EXPECT_EQ(crash_async_image_list::kMaxSymbolName, found.name.size());
    // A symbol without a size reaches to the end of its own image, and no further.
    ASSERT_EQ(CRASH_ESUCCESS, crash_async_find_symbol(list, 0x2fff, 1, remember, &found));
    EXPECT_EQ("_fini", found.name);
    // Past a sized symbol's end, below the first, in an image of no symbols of its own and in no image,
    // nothing holds the address.
    for (const std::uint64_t nowhere : {0x1010, 0x0fff, 0x5100, 0x3000})
        EXPECT_EQ(CRASH_ENOTFOUND, crash_async_find_symbol(list, nowhere, 1, remember, &found)) << nowhere;
}

TEST(crash_async_image_listTest, readsMapsLines) {
    struct Case {
        const char* line;
        bool parses;
        std::uint64_t start, end, offset;
        const char* path;
        bool readable = true;
    };
    // The refused lines fail on a start that is not hexadecimal, an end below the start, a start
    // too large for 64 bits, a missing rest of line, a bad offset and an empty line. The too-large
    // start is 2^64: if it wrapped to 0, the line would pass as the valid range 0-1.
    const Case cases[] = {
        {"55d0c0a00000-55d0c0a21000 r-xp 00001000 08:01 1234   /usr/bin/wakeloop\n", true, 0x55d0c0a00000,
         0x55d0c0a21000, 0x1000, "/usr/bin/wakeloop"},
        {"7ffd1000-7ffd3000 rw-p 00000000 00:00 0                  [stack]", true, 0x7ffd1000, 0x7ffd3000, 0,
         "[stack]"},
        {"7f0000000000-7f0000001000 rw-p 00000000 00:00 0", true, 0x7f0000000000, 0x7f0000001000, 0, ""},
        {"7f0000001000-7f0000002000 ---p 00000000 00:00 0", true, 0x7f0000001000, 0x7f0000002000, 0, "",
         false},
        {"/a path with spaces-1 r-xp 0 0 0 /x", false, 0, 0, 0, ""},
        {"2000-1000 r-xp 00000000 00:00 0 /x", false, 0, 0, 0, ""},
        {"10000000000000000-1 r-xp 0 00:00 0 /x", false, 0, 0, 0, ""},
        {"1000-2000", false, 0, 0, 0, ""},
        {"1000-2000 r-xp zz 00:00 0 /x", false, 0, 0, 0, ""},
        {"", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        crash_maps_entry entry;
        ASSERT_EQ(c.parses, crash_async_parse_maps_line(c.line, std::strlen(c.line), &entry)) << c.line;
        if (!c.parses)
            continue;
        EXPECT_EQ(c.start, entry.start) << c.line;
        EXPECT_EQ(c.end, entry.end) << c.line;
        EXPECT_EQ(c.offset, entry.offset) << c.line;
        // The entry gives its path as a pointer and a length, so the string is built from both;
        // the first case also shows that the newline is not part of the path.
        EXPECT_EQ(c.path, std::string(entry.path, entry.pathLength)) << c.line;
        EXPECT_EQ(c.readable, entry.readable) << c.line;
    }
}

TEST(crash_async_image_listTest, findsLaterImagesInMapsButNoNonElfMapping) {
    crash_async_image_list list;
    list.loadLoadedImages(false);
    EXPECT_EQ(0u, list.symbolCount());
    crash_async_image self;
    ASSERT_TRUE(list.imageForAddress(markerAddress(), &self));
    // Anonymous memory is zero-filled, so this mapping is readable but holds no ELF header. It
    // stays mapped until the scans are done, since its address appears in the text below.
    void* plain = mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, plain);
    char text[1024];
    const std::uint64_t selfEnd = self.base + self.size;
    // The paths are invented but the addresses are real. The program is split over two lines of
    // one path, and the second line's offset, 0x10000, differs from its distance to the base,
    // 0x1000, so start minus offset would give a wrong base.
    std::snprintf(text, sizeof text,
                  "%lx-%lx r--p 00000000 08:01 7 /opt/game/bin\n"
                  "%lx-%lx r-xp 00010000 08:01 7 /opt/game/bin\n"
                  "%lx-%lx rw-p 00000000 08:01 9 /opt/data.bin\n",
                  static_cast<unsigned long>(self.base), static_cast<unsigned long>(self.base + 0x1000),
                  static_cast<unsigned long>(self.base + 0x1000), static_cast<unsigned long>(selfEnd),
                  static_cast<unsigned long>(address(plain)),
                  static_cast<unsigned long>(address(plain) + 8192));
    const int fd = memfd_create("maps", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(std::strlen(text)), write(fd, text, std::strlen(text)));

    // A small buffer makes lines cross reads.
    char buffer[64];
    crash_async_image found;
    // Writing the text left the file position at its end, and a scan moves it too, so it is
    // rewound before each one.
    lseek(fd, 0, SEEK_SET);
    ASSERT_TRUE(crash_async_image_list::imageInMaps(fd, buffer, sizeof buffer, selfEnd - 1, &found));
    EXPECT_STREQ("/opt/game/bin", found.name);
    EXPECT_EQ(self.base, found.base);
    EXPECT_EQ(self.size, found.size);
    lseek(fd, 0, SEEK_SET);
    EXPECT_FALSE(crash_async_image_list::imageInMaps(fd, buffer, sizeof buffer, selfEnd, &found));
    lseek(fd, 0, SEEK_SET);
    // The address is inside the third line's range, so the refusal comes from what the mapping
    // holds and not from a missing line.
    EXPECT_FALSE(crash_async_image_list::imageInMaps(fd, buffer, sizeof buffer, address(plain) + 8, &found));
    close(fd);
    munmap(plain, 8192);
}

TEST(crash_async_image_listTest, readsBuildIdNotesAndRefusesDamagedOnes) {
    std::vector<std::uint8_t> notes;
    // Appends one note in the ELF layout: header, name, padding to 4 bytes, description, padding
    // to 4 bytes. A nameSize of 4 counts the terminator of "GNU".
    const auto addNote = [&](std::uint32_t type, const char* name, std::uint32_t nameSize,
                             std::vector<std::uint8_t> desc) {
        Elf64_Nhdr header{nameSize, static_cast<std::uint32_t>(desc.size()), type};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
        notes.insert(notes.end(), bytes, bytes + sizeof header);
        notes.insert(notes.end(), name, name + nameSize);
        notes.resize((notes.size() + 3) & ~std::size_t{3});
        notes.insert(notes.end(), desc.begin(), desc.end());
        notes.resize((notes.size() + 3) & ~std::size_t{3});
    };
    addNote(NT_GNU_ABI_TAG, "GNU", 4, {0, 0, 0, 0});
    // The first note takes 12 + 4 + 4 = 20 bytes and this one 12 + 4 + 5 = 21, padded to 24, so
    // the data ends at 44. Dropping the last 4 bytes below leaves 40, which cuts off the fifth id
    // byte along with the padding.
    addNote(NT_GNU_BUILD_ID, "GNU", 4, {1, 2, 3, 4, 5});
    std::uint8_t id[32] = {};
    ASSERT_EQ(5u, crash_elf_find_build_id(notes, id, sizeof id));
    EXPECT_EQ(5, id[4]);
    // A note running past the segment's end ends the search.
    EXPECT_EQ(0u, crash_elf_find_build_id(std::span(notes).first(notes.size() - 4), id, sizeof id));
}

TEST(crash_async_image_listTest, damagedElfFilesGiveNoSymbolsWithoutReadingOutside) {
    // Opened at the end, so that tellg gives the file's size before the rewind.
    std::ifstream in(selfPath(), std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ASSERT_GT(file.size(), 4096u);
    crash_elf_symbols symbols;
    EXPECT_TRUE(crash_elf_read_symbols(file, 0, &symbols));
    EXPECT_FALSE(symbols.symbols.empty());

    crash_elf_symbols none;
    // The first 64 bytes are just the ELF header, which points to section headers beyond the span.
    EXPECT_FALSE(crash_elf_read_symbols(std::span(file).first(64), 0, &none)); // sections cut off
    std::vector<std::uint8_t> notElf = file;
    // Byte 1 is the "E" of the ELF magic; the change is made in a copy, with the rest of the file
    // intact.
    notElf[1] = 'X';
    EXPECT_FALSE(crash_elf_read_symbols(notElf, 0, &none));
    EXPECT_TRUE(none.symbols.empty());
}

} // namespace
