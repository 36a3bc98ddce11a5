// A log line of the beta-testing component as the caller pays for it: the manager's lock, the
// record's write and header rewrite, and (every 64 KiB) a chunk deflated into the ".zlog". It
// blocks its caller, so it must stay under 20 us a line on this machine.
#include "betatest/BKLogManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_LogLine(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "wakeloop-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        BKLogManager manager(folder);
        manager.setLogToConsole(false);
        manager.setLogToSTDERR(false);
        manager.setCurrentSessionID(std::string("BENCH"));
        const std::string line(100, 'l');
        for (auto _ : state)
            manager.log(line);
        manager.waitUntilIdle();
    }
    state.SetItemsProcessed(state.iterations());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LogLine)->Unit(benchmark::kMicrosecond);

} // namespace
