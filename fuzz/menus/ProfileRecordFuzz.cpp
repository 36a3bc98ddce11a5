// Reads arbitrary bytes as the mode menus' per-profile records (the licence tests' "licdic", the event
// bundles' "boatdic"), as a damaged save file or cloud copy brings them: whatever was stored, a record reads
// as whole numbers only, saves whole, and what it saved reads back the same and cleanly.
#include "app/settings/GlobalSettings.h"
#include "career/StoredValue.h"
#include "menus/modes/ProfileRecord.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        StoredValue::setKeepsCopies(false);
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    for (const char* name : {"licdic", "boatdic"}) {
        ProfileRecord record(name);
        platform::Defaults::standard().set(
            record.defaultsKey(), platform::PropertyValue(platform::PropertyValue::Data(data, data + size)));
        record.load();
        record.set(record.innerKey("pos", 0), 3);
        record.set(ProfileRecord::innerKey("", "roza", 0), 1);
        if (!record.save())
            std::abort();
        ProfileRecord again(name);
        if (!again.load() || again.entries() != record.entries())
            std::abort();
    }
    return 0;
}
