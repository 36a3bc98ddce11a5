// Reads arbitrary bytes as the simulated Game Center's "gamecenter.plist": whatever the reader accepts must
// write back to the same state, so a file accepted once is accepted again at the next start.
#include "FuzzStateRoundTrip.h"
#include "platform/core/GameCenter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzStateRoundTrip<platform::GameCenter>(data, size);
}
