// Feeds arbitrary bytes to the simulated cloud store as its file, uploads a value and synchronises: whatever
// the store read it must write back, and a store on what it wrote must hold the same, so that one odd byte
// in the file never stops every later upload.
#include "FuzzSaveFiles.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    static FuzzFolder folder;
    const std::string path = folder.fileWith("cloud.plist", std::span(data, size));
    platform::NotificationCenter center;
    platform::CloudStore store(path, center);
    if (!store.set("P0fuzzUpload", platform::PropertyValue::Data{1, 2, 3}) || !store.synchronize())
        std::abort();
    const platform::CloudStore again(path, center);
    if (!sameValue(again.snapshot(), store.snapshot()))
        std::abort();
    return 0;
}
