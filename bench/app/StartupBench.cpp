// The start-up as the player meets it: `wakeloop --frames 2` run headless, timed by the game's own log line
// ""Touch to Start" X s after the program started", which counts from the program's start (its libraries
// mapped by the dynamic loader, none of their initialisers run yet), the GL driver's loading included. The
// runs share a data home of their own, as a player's launches share theirs; a first run, untimed, makes its
// saves. The time reported is the mean of the runs; "fastest_ms" is the least, the nearest to an idle
// machine on a shared one.
// Beside it, the floor it stands on: `gl-start-floor`, a program of nothing but SDL and the same GL context,
// timed the same way to its first frame, a clear alone and a clear with one textured quad.
#include "bench/support/TemporaryDataHome.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace {

const std::string kHome = bench::useTemporaryDataHome();

// Headless where there is no display, and OpenAL's null output where there is no sound card, as the
// scripts run the game.
void useTheMachinesOwnOrAHeadlessDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::error_code ec;
    bool soundCard = false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        soundCard = soundCard || entry.path().filename().string().starts_with("pcm");
    if (!soundCard)
        ::setenv("ALSOFT_DRIVERS", "null", 0);
    // The log and the caches stay in the run's home too.
    for (const char* folder : {"XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        ::setenv(folder, (kHome + "/" + folder).c_str(), 1);
}

// The seconds a program printed after `marker`, or nothing when the run did not get there.
std::optional<double> runToMarker(const std::string& program, const std::string& arguments,
                                  const char* marker, std::string* output) {
    const std::string command = "'" + program + "' " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    output->clear();
    std::array<char, 4096> chunk;
    while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output->append(chunk.data(), read);
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const std::size_t at = output->find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(output->c_str() + at + std::char_traits<char>::length(marker), nullptr);
}

// Times `program arguments` to its marker: one untimed run first, then one a benchmark iteration.
void timeRunsToMarker(benchmark::State& state, const std::string& program, const std::string& arguments,
                      const char* marker) {
    useTheMachinesOwnOrAHeadlessDisplay();
    std::string output;
    if (!runToMarker(program, arguments, marker, &output)) {
        state.SkipWithError((program + " did not print " + marker + ": " + output).c_str());
        return;
    }
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const std::optional<double> seconds = runToMarker(program, arguments, marker, &output);
        if (!seconds) {
            state.SkipWithError((program + " did not print " + marker + ": " + output).c_str());
            return;
        }
        state.SetIterationTime(*seconds);
        fastest = std::min(fastest, *seconds);
    }
    state.counters["fastest_ms"] = fastest * 1000;
}

void BM_ProcessStartToTouchToStart(benchmark::State& state) {
    timeRunsToMarker(state, WAKELOOP_PROGRAM, "--frames 2", "\"Touch to Start\" ");
}
BENCHMARK(BM_ProcessStartToTouchToStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FloorFirstClearedFrame(benchmark::State& state) {
    timeRunsToMarker(state, WAKELOOP_FLOOR_PROGRAM, "", "first frame ");
}
BENCHMARK(BM_FloorFirstClearedFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FloorFirstFrameWithAQuad(benchmark::State& state) {
    timeRunsToMarker(state, WAKELOOP_FLOOR_PROGRAM, "--quad", "first frame ");
}
BENCHMARK(BM_FloorFirstFrameWithAQuad)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
