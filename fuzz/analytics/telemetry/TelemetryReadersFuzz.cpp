// The wire format's readers over a reply of any length at any index, as the upload sender's reply parser
// meets them: a value comes back only when the index leaves room for it, and otherwise the reader throws
// before touching a byte.
#include "analytics/telemetry/TelemetryMalformedData.h"
#include "analytics/telemetry/TelemetryProtocolData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    std::int64_t index = 0;
    std::memcpy(&index, data, 8);
    // Most indexes land near the buffer, where the edges are; the raw 64-bit ones test the far side.
    if ((index & 1) == 0)
        index = (index >> 1) % 64 - 8;
    const std::span<const std::uint8_t> reply(data + 8, size - 8);
    for (const int width : {2, 4}) {
        const bool fits =
            index >= 0 &&
            static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(width) <= reply.size();
        try {
            if (width == 2)
                (void)TelemetryProtocolData::getInt16FromData(reply, index);
            else
                (void)TelemetryProtocolData::getInt32FromData(reply, index);
            if (!fits)
                std::abort(); // a value read from outside the reply
        } catch (const TelemetryMalformedData&) {
            if (fits)
                std::abort(); // a good read refused
        }
    }
    return 0;
}
