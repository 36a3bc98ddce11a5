#include "engine/core/files/VLBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    const std::size_t n = vlBase64Decode(reinterpret_cast<const char*>(data), size, out);
    if (n != out.size() || n > size * 3 / 4 + 1)
        __builtin_trap();
    return 0;
}
