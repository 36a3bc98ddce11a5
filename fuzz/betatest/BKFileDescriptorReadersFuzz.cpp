// The descriptor readers over a memory file of any content: each answers a value or -1, reads no more than
// the file holds and never writes past the buffer it was given. The first byte picks the readers' order.
#include "betatest/BKFileDescriptorCodec.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int fd = ::memfd_create("fuzz", 0);
    if (fd < 0)
        return 0;
    if (::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        ::close(fd);
        return 0;
    }
    ::lseek(fd, 0, SEEK_SET);
    unsigned order = data[0];
    for (int step = 0; step < 8; ++step, order = order / 3 + 7 * step) {
        switch (order % 6) {
        case 0: {
            std::vector<std::uint8_t> buffer(1 + order % 40, 1);
            const std::int64_t length = bk_fd_read_raw(fd, buffer.data(), buffer.size());
            if (length < -1 || length > static_cast<std::int64_t>(buffer.size()))
                std::abort();
            break;
        }
        case 1: {
            const std::int64_t value = bk_fd_read_uint32(fd);
            if (value < -1 || value > 0xffffffffLL)
                std::abort();
            break;
        }
        case 2: {
            std::int32_t value;
            (void)bk_fd_read_int32(fd, &value);
            break;
        }
        case 3: {
            double value;
            (void)bk_fd_read_double(fd, &value);
            break;
        }
        case 4:
            if (const std::int64_t count = bk_fd_read_fixarray_header(fd); count < -1 || count > 15)
                std::abort();
            break;
        default:
            if (bk_fd_read_array32_header(fd) < -1)
                std::abort();
            break;
        }
        if (::lseek(fd, 0, SEEK_CUR) > static_cast<off_t>(size))
            std::abort();
    }
    ::close(fd);
    return 0;
}
