#pragma once

#include <cstddef>
#include <cstdint>

// The async-safe layer's result codes, shared by the memory reads, the image code and the report writer.
enum crash_async_error : int {
    CRASH_ESUCCESS = 0,
    CRASH_EUNKNOWN = 1,
    CRASH_OUTPUT_ERR = 2,
    CRASH_ENOMEM = 3,
    CRASH_ENOTSUP = 4,
    CRASH_EINVAL = 5,
    CRASH_EINTERNAL = 6,
    CRASH_EACCESS = 7,
    CRASH_ENOTFOUND = 8,
    CRASH_EINVALID_DATA = 9,
};

// "No error", "Unknown error", ... ; "Unhandled error code" for a code outside the list.
const char* crash_async_error_text(int code);

// Copies `length` bytes at `address + offset` of this process into `destination` through the kernel, so
// that an unmapped or protected address is an error, never a fault: 0, or CRASH_ENOMEM when the sum wraps
// (nothing read), CRASH_EACCESS when the memory is protected, CRASH_ENOTFOUND when it is not mapped (or only
// partly), CRASH_EUNKNOWN for any other failure. Async-signal-safe.
int crash_async_read(std::uint64_t address, std::int64_t offset, void* destination, std::size_t length);

// The byte order of the data read: the reads below pass each value of 2, 4 or 8 bytes through it.
struct crash_async_byteorder {
    std::uint16_t (*swap16)(std::uint16_t);
    std::uint32_t (*swap32)(std::uint32_t);
    std::uint64_t (*swap64)(std::uint64_t);
};
const crash_async_byteorder* crash_async_byteorder_direct();
const crash_async_byteorder* crash_async_byteorder_swapped();

int crash_async_read_uint8(std::uint64_t address, std::int64_t offset, std::uint8_t* result);
int crash_async_read_uint16(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint16_t* result);
int crash_async_read_uint32(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint32_t* result);
int crash_async_read_uint64(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint64_t* result);

// Async-signal-safe forms of strcmp, strncmp, memcpy and memset: no locale, no vectorised library code
// that a sanitizer intercepts.
int crash_async_strcmp(const char* s1, const char* s2);
int crash_async_strncmp(const char* s1, const char* s2, std::size_t n);
void* crash_async_memcpy(void* destination, const void* source, std::size_t n);
void* crash_async_memset(void* destination, std::uint8_t value, std::size_t n);
