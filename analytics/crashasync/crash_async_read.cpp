/*
 * Reads the process's own memory through the kernel, so that a bad address comes back as an error
 * code instead of a fault inside the crash handler. The fixed-width readers all go through one
 * range-checked copy, and the multi-byte ones then pass the value through the caller's byte-order
 * table, either identity or swapping. Beside them stand plain-loop string and memory helpers and
 * the texts of the error codes. Nothing here allocates or changes shared state.
 */
#include "analytics/crashasync/crash_async_read.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

// The texts are string literals, so the caller never frees them, and a code outside the list still
// gets a printable text.
const char* crash_async_error_text(int code) {
    switch (code) {
    case CRASH_ESUCCESS:
        return "No error";
    case CRASH_EUNKNOWN:
        return "Unknown error";
    case CRASH_OUTPUT_ERR:
        return "Output file can not be opened (or written to)";
    case CRASH_ENOMEM:
        return "No memory available";
    case CRASH_ENOTSUP:
        return "Operation not supported";
    case CRASH_EINVAL:
        return "Invalid argument";
    case CRASH_EINTERNAL:
        return "Internal error";
    case CRASH_EACCESS:
        return "Access denied";
    case CRASH_ENOTFOUND:
        return "Not found";
    case CRASH_EINVALID_DATA:
        return "The input data is in an unknown or invalid format.";
    default:
        return "Unhandled error code";
    }
}

int crash_async_read(std::uint64_t address, std::int64_t offset, void* destination, std::size_t length) {
    std::uint64_t source = 0;
    if (offset >= 0) {
        if (__builtin_add_overflow(address, static_cast<std::uint64_t>(offset), &source))
            return CRASH_ENOMEM;
    } else {
        // Negating after the conversion to unsigned also holds for the lowest int64 value, whose
        // signed negation would overflow. With offset -8 the result is 8, so address 0x1000 reads
        // from 0xff8.
        const std::uint64_t back = 0 - static_cast<std::uint64_t>(offset);
        if (__builtin_sub_overflow(address, back, &source))
            return CRASH_ENOMEM;
    }
    std::uint64_t end = 0;
    // An empty read succeeds whatever is mapped at the address, but only once the offset has
    // passed its overflow check.
    if (length == 0)
        return CRASH_ESUCCESS;
    // The sum serves only to detect wrap-around: 8 bytes at 0xfffffffffffffff8 would end at 0 and
    // are refused.
    if (__builtin_add_overflow(source, static_cast<std::uint64_t>(length), &end))
        return CRASH_ENOMEM;

    iovec local{destination, length};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(source)), length};
    // A signal can land between a failed call and the interrupted code's look at errno, so the old
    // value is put back once this call's own error is copied out.
    const int savedErrno = errno;
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    const int failure = errno;
    errno = savedErrno;
    if (copied == static_cast<ssize_t>(length))
        return CRASH_ESUCCESS;
    // A short count means that only the front of the range was readable; the destination may then
    // be partly overwritten. Past this test the call has returned -1, so the saved error is its
    // own.
    if (copied >= 0 || failure == EFAULT)
        return CRASH_ENOTFOUND;
    if (failure == EPERM || failure == EACCES)
        return CRASH_EACCESS;
    return CRASH_EUNKNOWN;
}

namespace {

std::uint16_t same16(std::uint16_t value) {
    return value;
}
std::uint32_t same32(std::uint32_t value) {
    return value;
}
std::uint64_t same64(std::uint64_t value) {
    return value;
}
std::uint16_t swap16(std::uint16_t value) {
    return __builtin_bswap16(value);
}
std::uint32_t swap32(std::uint32_t value) {
    return __builtin_bswap32(value);
}
std::uint64_t swap64(std::uint64_t value) {
    return __builtin_bswap64(value);
}

// Constant-initialised, so a handler can use the tables before any dynamic initialisation has run.
constexpr crash_async_byteorder kDirect{&same16, &same32, &same64};
constexpr crash_async_byteorder kSwapped{&swap16, &swap32, &swap64};

} // namespace

const crash_async_byteorder* crash_async_byteorder_direct() {
    return &kDirect;
}
const crash_async_byteorder* crash_async_byteorder_swapped() {
    return &kSwapped;
}

int crash_async_read_uint8(std::uint64_t address, std::int64_t offset, std::uint8_t* result) {
    return crash_async_read(address, offset, result, sizeof *result);
}

int crash_async_read_uint16(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint16_t* result) {
    const int status = crash_async_read(address, offset, result, sizeof *result);
    // A failed read is not swapped, and its result must not be used.
    if (status == CRASH_ESUCCESS)
        *result = order->swap16(*result);
    return status;
}

int crash_async_read_uint32(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint32_t* result) {
    const int status = crash_async_read(address, offset, result, sizeof *result);
    if (status == CRASH_ESUCCESS)
        *result = order->swap32(*result);
    return status;
}

int crash_async_read_uint64(const crash_async_byteorder* order, std::uint64_t address, std::int64_t offset,
                            std::uint64_t* result) {
    const int status = crash_async_read(address, offset, result, sizeof *result);
    if (status == CRASH_ESUCCESS)
        *result = order->swap64(*result);
    return status;
}

int crash_async_strcmp(const char* s1, const char* s2) {
    while (*s1 && *s1 == *s2) {
        ++s1;
        ++s2;
    }
    // Comparing as unsigned puts bytes from 0x80 up after ASCII: 'a' against 0xC3 gives 97 - 195 =
    // -98, whatever the sign of char.
    return static_cast<unsigned char>(*s1) - static_cast<unsigned char>(*s2);
}

int crash_async_strncmp(const char* s1, const char* s2, std::size_t n) {
    for (; n > 0; --n, ++s1, ++s2) {
        if (*s1 != *s2)
            return static_cast<unsigned char>(*s1) - static_cast<unsigned char>(*s2);
        if (*s1 == '\0')
            return 0;
    }
    return 0;
}

void* crash_async_memcpy(void* destination, const void* source, std::size_t n) {
    // Volatile stores keep the compiler from turning the loop into a call to memcpy itself. Bytes
    // are copied upwards, so an overlapping destination must not start above the source.
    auto* to = static_cast<volatile std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (std::size_t i = 0; i < n; ++i)
        to[i] = from[i];
    return destination;
}

void* crash_async_memset(void* destination, std::uint8_t value, std::size_t n) {
    auto* to = static_cast<volatile std::uint8_t*>(destination);
    for (std::size_t i = 0; i < n; ++i)
        to[i] = value;
    return destination;
}
