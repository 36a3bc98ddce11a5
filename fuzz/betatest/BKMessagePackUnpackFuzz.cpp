// Unpacking untrusted bytes (service replies, files on disk): any input gives a value or nothing, within the
// nesting and count bounds, and a value packs again.
#include "betatest/BKMessagePack.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = BKMessagePack::unpack(std::span<const std::uint8_t>(data, size));
    if (value && !BKMessagePack::pack(*value))
        std::abort(); // every unpacked value has a packed form
    (void)BKMessagePack::unpackDictionary(std::span<const std::uint8_t>(data, size));
    return 0;
}
