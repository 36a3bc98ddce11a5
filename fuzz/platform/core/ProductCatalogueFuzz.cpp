// Reads arbitrary bytes as the store's product catalogue: refused with a reason, or products whose every
// field is usable (an identifier, a finite price that is not negative).
#include "platform/core/Log.h"
#include "platform/core/ProductCatalogue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    std::string error;
    const auto products = platform::ProductCatalogue::parse(std::span(data, size), &error);
    if (!products)
        return error.empty() ? (std::abort(), 0) : 0;
    for (const auto& product : *products)
        if (product->productIdentifier().empty() || !std::isfinite(product->price()) || product->price() < 0)
            std::abort();
    return 0;
}
