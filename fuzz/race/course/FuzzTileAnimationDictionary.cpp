// Any property-list file as a tile-animation description: whatever it holds, the dictionary is read or
// refused without a crash, and every animation it keeps is found again by its start gid with a finite delay.
#include "fuzz/platform/core/FuzzSaveFiles.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "race/course/TileAnimationDictionary.h"
#include "race/course/TileAnimationInfo.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

// A refused file logs a line, which the search would print for nearly every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFolder folder;
    const std::string path = folder.fileWith("anims.plist", std::span(data, size));
    AutoreleasePool pool;
    // The dictionary is named by its file without the extension.
    const TileAnimationDictionary* dictionary =
        TileAnimationDictionary::dictionaryFromPlist(path.substr(0, path.size() - std::strlen(".plist")));
    if (!dictionary)
        return 0;
    for (const RefPtr<TileAnimationInfo>& info : dictionary->animations()) {
        const TileAnimationInfo* found = dictionary->getAnimationForGid(info->startGid());
        check(found && found->startGid() == info->startGid());
        check(std::isfinite(info->timeBetweenFrames()));
    }
    return 0;
}
