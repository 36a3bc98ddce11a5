// What the analytics queue does with a full session: the upload body of 50 saved records of 1,000 events
// with 10 parameters each, checksum included (under 150 ms, growing linearly with the records), and the
// current-session file of one such session, written after every error, resume and location change (under
// 100 ms).
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetrySession.h"

#include "platform/core/Log.h"

#include <benchmark/benchmark.h>

namespace {

RefPtr<TelemetrySession> fullSession() {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        TelemetryGlobalVariableStorage::sharedInstance()->setApiKey("BENCHKEY");
        return true;
    }();
    (void)ready;
    RefPtr<TelemetrySession> session =
        TelemetrySession::sessionWithApiKey("BENCHKEY", TelemetryProtocolData::now());
    TelemetryEvent::Parameters parameters;
    for (int i = 0; i < 10; ++i)
        parameters["parameter" + std::to_string(i)] = "value of parameter " + std::to_string(i);
    for (int i = 0; i < 1000; ++i)
        session->recordEvent("event" + std::to_string(i % 100), parameters);
    return session;
}

void BM_UploadBody(benchmark::State& state) {
    const RefPtr<TelemetrySession> session = fullSession();
    const platform::PropertyValue record(session->data());
    const platform::PropertyValue::Array records(static_cast<std::size_t>(state.range(0)), record);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = session->dataForSessions(records).size();
    state.counters["body_bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UploadBody)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SaveToDisk(benchmark::State& state) {
    const RefPtr<TelemetrySession> session = fullSession();
    for (auto _ : state)
        session->saveToDisk();
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond);

} // namespace
