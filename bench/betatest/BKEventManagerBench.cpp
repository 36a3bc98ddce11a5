// One event into the queue file as the session manager records it: the packed event written at the end, the
// count rewritten in place and the file synchronised to disk, on the SDK queue (never the caller's thread,
// which only waits here to measure it). It must stay under 5 ms an event on this machine.
#include "betatest/BKEventManager.h"
#include "betatest/BetaKitRoutines.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_EnqueueEvent(benchmark::State& state) {
    std::string home = (std::filesystem::temp_directory_path() / "wakeloop-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    const platform::PropertyValue event = platform::PropertyValue::Dictionary{
        {"type", "checkpoint"}, {"checkpoint_id", "lap 3"}, {"sequence_number", 12}, {"timestamp", 1.7e9}};
    for (auto _ : state)
        bk_sync([&] { events->enqueueObject(event); });
    state.SetItemsProcessed(state.iterations());
    events = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_EnqueueEvent)->Unit(benchmark::kMicrosecond);

} // namespace
