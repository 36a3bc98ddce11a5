// The tokenizer over any bytes: every token it accepts lies wholly inside the buffer, and it ends.
#include "betatest/BKMessagePackReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bk_mp_reader reader;
    bk_mp_init(&reader, data, size);
    std::size_t tokens = 0;
    while (bk_mp_next(&reader) != bk_mp_kind::invalid) {
        const std::size_t offset = static_cast<std::size_t>(reader.position - data);
        const std::size_t extent = reader.header + (reader.kind == bk_mp_kind::raw ? reader.length : 0);
        if (offset + extent > size || reader.remaining != size - offset || ++tokens > size)
            std::abort();
        (void)bk_mp_int(&reader);
        (void)bk_mp_double(&reader);
    }
    return 0;
}
