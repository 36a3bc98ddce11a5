// Reading a session's log value (the raw 32 of ".ulog" header, ".zlog" streams and tail) from bytes of any
// shape: damaged streams, cut records and false counts are refused, and what is accepted holds exactly the
// header's count of records.
#include "betatest/BKLogManager.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (const auto records = BKLogManager::readLog(bytes, &error)) {
        const std::uint32_t count = (std::uint32_t(data[1]) << 24) | (std::uint32_t(data[2]) << 16) |
                                    (std::uint32_t(data[3]) << 8) | data[4];
        if (records->size() != count)
            std::abort();
    } else if (error.empty()) {
        std::abort(); // a refusal says why
    }
    (void)BKLogManager::readLogValue(bytes);
    return 0;
}
