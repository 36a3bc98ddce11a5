// Feeds arbitrary bytes to the defaults store as its file, reads every value the lenient way the game does,
// stores a value and saves: whatever the store loaded it must write back, and a store loaded from what it
// wrote must hold the same, so that one odd byte in the file never stops every later save.
#include "FuzzSaveFiles.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void touch(const platform::PropertyValue& value) {
    value.toBool();
    value.toInteger();
    value.toDouble();
    value.toString();
    if (const auto* items = value.array())
        for (const auto& item : *items)
            touch(item);
    if (const auto* entries = value.dictionary())
        for (const auto& entry : *entries)
            touch(entry.second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    static FuzzFolder folder;
    const std::string path = folder.fileWith("defaults.plist", std::span(data, size));
    platform::Defaults store(path);
    touch(platform::PropertyValue(store.snapshot()));
    if (!store.set("fuzzRace", 1) || !store.synchronize())
        std::abort();
    const platform::Defaults again(path);
    if (!sameValue(again.snapshot(), store.snapshot()))
        std::abort();
    return 0;
}
