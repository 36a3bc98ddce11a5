#include "engine/core/files/VLBase64.h"
#include "platform/core/Log.h"

// A refusal logs two lines, which the search would print for nearly every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    const std::size_t n = vlBase64Decode(reinterpret_cast<const char*>(data), size, out);
    if (n != out.size() || n > size * 3 / 4 + 1)
        __builtin_trap();
    return 0;
}
