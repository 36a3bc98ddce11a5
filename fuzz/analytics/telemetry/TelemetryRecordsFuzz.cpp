// Archived events and errors of any shape, as a saved session brings them back: decoding trusts nothing,
// an event keeps at most 10 parameters of strings and numbers, and every decoded record can be written.
#include "analytics/telemetry/TelemetryError.h"
#include "analytics/telemetry/TelemetryEvent.h"
#include "analytics/telemetry/TelemetrySession.h"

#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

namespace {

void write(const platform::PropertyValue& value) {
    if (const auto* event = value.objectAs<TelemetryEvent>()) {
        if (event->parameters().size() > TelemetryEvent::kMaxParameters)
            std::abort();
        (void)event->dataRelativeToSessionStart(TelemetryProtocolData::dateWithSecondsSince1970(0));
        (void)event->duration();
    } else if (const auto* error = value.objectAs<TelemetryError>()) {
        TelemetryProtocolData::Data out;
        error->appendToData(out);
        (void)error->description();
    } else if (const auto* list = value.array()) {
        for (const platform::PropertyValue& item : *list)
            write(item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        TelemetrySession::registerCoders();
        return true;
    }();
    (void)ready;
    write(platform::KeyedUnarchiver::unarchive(std::span(data, size)));
    return 0;
}
