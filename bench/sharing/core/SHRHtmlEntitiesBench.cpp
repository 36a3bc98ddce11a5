// The kit's HTML unescaper on any text it is handed. N "&" without a ";" is the worst text: the time per
// byte must stay flat as N grows (it grew with N while every "&" looked for its ";" to the end of the text).
#include "sharing/core/SHRHtmlEntities.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void BM_UnescapeAmpersands(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), '&');
    for (auto _ : state)
        benchmark::DoNotOptimize(html_stringByUnescapingFromHTML(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnescapeAmpersands)->RangeMultiplier(16)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

// A text full of entities, the common case.
void BM_UnescapeEntities(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "Race &lt;Harbour&gt; &amp; &#x42;oats &eacute;t&eacute; &thetasym; ";
    for (auto _ : state)
        benchmark::DoNotOptimize(html_stringByUnescapingFromHTML(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UnescapeEntities)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

} // namespace
