// Any property-list file as a tile-animation description: whatever it holds, the dictionary is read or
// refused without a crash, and every animation it keeps is found again by its start gid with a finite delay.
#include "platform/core/AutoreleasePool.h"
#include "race/course/TileAnimationDictionary.h"
#include "race/course/TileAnimationInfo.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string& scratchFile() {
    static std::string path;
    return path;
}

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/wakeloop-fuzz-anims-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    scratchFile() = std::string(folder) + "/anims";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratchFile() + ".plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    AutoreleasePool pool;
    const TileAnimationDictionary* dictionary = TileAnimationDictionary::dictionaryFromPlist(scratchFile());
    if (!dictionary)
        return 0;
    for (const RefPtr<TileAnimationInfo>& info : dictionary->animations()) {
        const TileAnimationInfo* found = dictionary->getAnimationForGid(info->startGid());
        check(found && found->startGid() == info->startGid());
        check(std::isfinite(info->timeBetweenFrames()));
    }
    return 0;
}
