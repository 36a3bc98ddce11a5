// An event queue file as a crash, a full disk or another program may leave it, checked before it is sent:
// only one whole map and nothing more passes, never the same bytes cut short or with a byte after them, and
// the check from the file agrees with the check of its bytes and with the crash files' outline.
#include "betatest/BKEventManager.h"
#include "betatest/BKMessagePackReader.h"
#include "betatest/BetaKitCrash.h"
#include "fuzz/platform/core/FuzzSaveFiles.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    const bool whole = bk_mp_is_one_map(data, size);
    if (whole) {
        std::vector<std::uint8_t> longer(data, data + size);
        longer.push_back(0xc0);
        if (bk_mp_is_one_map(data, size - 1) || bk_mp_is_one_map(longer.data(), longer.size()))
            std::abort();
    }
    const bk_crash_outline outline = bk_read_crash_outline(std::span<const std::uint8_t>(data, size));
    if (whole != (outline.isMap && outline.whole))
        std::abort();

    static FuzzFolder folder;
    const std::string path = folder.fileWith("queue.msgpack", std::span<const std::uint8_t>(data, size));
    std::string why;
    const BKEventManager::FileCheck check = BKEventManager::checkedQueueFile(path, &why);
    if ((check == BKEventManager::FileCheck::Whole) != whole ||
        (check == BKEventManager::FileCheck::Damaged && why.empty()))
        std::abort();
    return 0;
}
