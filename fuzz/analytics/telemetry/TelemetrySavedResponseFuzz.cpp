// Any bytes as a saved service reply ("telemetryResponse<seconds>"): either no reply or one with a status
// the HTTP range can hold, its body and its text headers.
#include "analytics/telemetry/TelemetryHTTPResponse.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    const RefPtr<TelemetryHTTPResponse> response =
        TelemetryHTTPResponse::readFromBytes(std::span(data, size));
    if (response && (response->statusCode() < 0 || response->statusCode() > 999 || response->error()))
        std::abort();
    return 0;
}
