#pragma once

#include "analytics/crashasync/crash_async_image_list.h"

#include <cstddef>
#include <cstdint>

// The images the dynamic linker has loaded now, read from its link map at the moment of a crash, so that a
// library opened after the reporter was enabled is listed and its functions named, and one closed since is
// not. Every read of the map and of the images goes through the kernel: a map the loader is changing at that
// moment gives fewer images, never a fault. Nothing allocates; everything runs in a signal handler.

// One loaded image as the link map and its program headers give it, with what a symbol lookup in its
// dynamic symbol table needs.
struct crash_link_map_image {
    crash_async_image image;
    std::uint64_t loadBias = 0;
    std::uint64_t symbolTable = 0;
    std::uint64_t stringTable = 0;
    std::uint64_t stringTableSize = 0;
    // The hash tables that tell how many symbols the table holds (none, one or both).
    std::uint64_t gnuHashTable = 0;
    std::uint64_t sysvHashTable = 0;
};

// Calls `visit` for each image of the link map, in the loader's order, until it answers false; the main
// program is listed without a name. False when the map cannot be read at all (a static program), so that
// the caller keeps to the images it listed. The image handed over is shared by every visit: a visitor does
// not look up symbols of unlisted images while it runs.
using crash_link_map_visitor = bool (*)(const crash_link_map_image& image, void* context);
bool crash_async_link_map_visit(crash_link_map_visitor visit, void* context);

// The image of the link map holding `address`, when one does.
bool crash_async_link_map_image_for(std::uint64_t address, crash_link_map_image* image);

// The exported function of the image holding `address` (from its dynamic symbol table in memory): calls
// `found` with its start and name; CRASH_ENOTFOUND when there is none.
int crash_async_link_map_find_symbol(const crash_link_map_image& image, std::uint64_t address,
                                     crash_symbol_found found, void* context);

// The images the dynamic linker holds now, in its order, each handed to `visit` until it answers false: as
// `listed` has the image at that address when it does (its name and build-id, read where allocation was
// allowed), else as memory shows it; one that memory gives no name is left out. Where the link map cannot be
// read, the listed images.
using crash_loaded_image_visitor = bool (*)(const crash_async_image& image, void* context);
void crash_async_visit_loaded_images(const crash_async_image_list& listed, crash_loaded_image_visitor visit,
                                     void* context);
