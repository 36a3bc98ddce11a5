#include "engine/core/files/VLZipUtils.h"

// The first byte picks the decoder, so one target covers both containers of compressed data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    VLByteBuffer out;
    if (data[0] & 1)
        vlInflateVLZData(data + 1, size - 1, out);
    else
        vlInflateMemoryWithHint(data + 1, size - 1, out, 64);
    return 0;
}
