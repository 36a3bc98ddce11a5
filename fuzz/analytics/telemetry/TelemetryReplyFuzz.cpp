// Any bytes as the analytics service's reply to an upload: the reader takes the cookies of a whole reply,
// refuses anything else with the wire format's exception and never reads outside the reply, and the cookie
// map never grows past its limit.
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryMalformedData.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const RefPtr<TelemetryDataSender> sender = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        TelemetryGlobalVariableStorage::sharedInstance()->setApiKey("FUZZREPLY");
        return RefPtr<TelemetryDataSender>::make(platform::DispatchQueue::serial("fuzz"));
    }();
    try {
        sender->parseResponse(std::span(data, size));
    } catch (const TelemetryMalformedData&) {
    }
    if (TelemetryGlobalVariableStorage::sharedInstance()->persistentCookiesMap().size() >
        TelemetryUtil::kMaxCookies)
        std::abort();
    return 0;
}
