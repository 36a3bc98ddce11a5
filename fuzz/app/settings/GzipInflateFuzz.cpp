// Inflates arbitrary bytes as a stored gzip stream is inflated: no crash, never more than the cap, and
// what inflates must survive a deflate and inflate round trip unchanged.
#include "app/settings/NSDataZip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto inflated = NSDataZip::gzipInflate(std::span(data, size));
    if (!inflated)
        return 0;
    if (inflated->size() > NSDataZip::kMaxInflatedBytes)
        std::abort();
    const auto again = NSDataZip::gzipDeflate(*inflated);
    if (!again || NSDataZip::gzipInflate(*again) != inflated)
        std::abort();
    return 0;
}
