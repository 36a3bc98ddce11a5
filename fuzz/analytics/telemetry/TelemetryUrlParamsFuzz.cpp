// Query strings and percent escapes of any bytes, as a reply's headers or a stored URL bring them: the
// parameters split without reading past the text, and whatever decodes encodes back to the same text.
#include "analytics/telemetry/TelemetryUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string header, parameters;
    const auto map = TelemetryUtil::createParamKeysDictFromUrlParams(text, &header, &parameters);
    if (map && header.size() + 1 + parameters.size() != text.size())
        std::abort();
    if (const auto decoded = TelemetryUtil::decodeFromPercentEscapeString(text))
        if (TelemetryUtil::decodeFromPercentEscapeString(
                TelemetryUtil::encodeToPercentEscapeString(*decoded)) != decoded)
            std::abort();
    return 0;
}
