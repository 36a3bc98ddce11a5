// Reads arbitrary bytes as the store's "store.plist": whatever the reader accepts must write back to the
// same state, so a file the store accepted once is accepted again at the next start.
#include "FuzzStateRoundTrip.h"
#include "platform/core/PaymentQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzStateRoundTrip<platform::PaymentQueue>(data, size);
}
