// Any bytes as an upload body, read as the lab's service and dumps read them and checked as the sender
// checks a stored block: the reader refuses what is not whole and consistent without reading past the end.
// The bytes are read twice, as they came (the checksum almost never matches) and with their checksum put
// right, so that the search reaches every field; a body read back must describe itself without failing. A
// body whose checksum holds stops holding with any byte changed or cut off.
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TelemetryBodyReader::Bytes bytes(data, size);
    if (TelemetryBodyReader::read(bytes) && !TelemetryBodyReader::checksumHolds(bytes))
        std::abort();
    std::size_t length = 0;
    if (TelemetryBodyReader::readSession(bytes, &length) && length > size)
        std::abort();

    TelemetryBodyReader::Data checked(data, data + size);
    const std::uint32_t crc = TelemetryUtil::dataChecksum(checked);
    for (int shift = 24; shift >= 0; shift -= 8)
        checked.push_back(static_cast<std::uint8_t>(crc >> shift));
    if (!TelemetryBodyReader::checksumHolds(checked) ||
        TelemetryBodyReader::checksumHolds(TelemetryBodyReader::Bytes(checked).first(checked.size() - 1)))
        std::abort();
    if (size > 0) {
        TelemetryBodyReader::Data changed = checked;
        changed[size / 2] ^= 0x5a;
        if (TelemetryBodyReader::checksumHolds(changed))
            std::abort();
    }
    if (const auto body = TelemetryBodyReader::read(checked)) {
        if (body->checksum != crc)
            std::abort();
        TelemetryBodyReader::describe(*body);
    }
    return 0;
}
