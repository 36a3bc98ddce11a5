#pragma once

#include <cstddef>
#include <cstdint>

// MessagePack written to and read from a file descriptor with nothing but `write`, `read` and `lseek` and
// stack memory, so that a signal handler can use them; the log and session code reads small values with
// them without building objects. Big-endian, in the component's older format.
//
// Writers return true when every byte was written; false for descriptor -1 or a failed write (what was
// written stays). Readers return the value, length or count as a signed number and -1 for every failure
// (which can never be mistaken for a length), or, for values that may themselves be -1, false; a failed
// read leaves the file position anywhere.

bool bk_fd_write_nil(int fd);
bool bk_fd_write_uint32(int fd, std::uint32_t value);
bool bk_fd_write_uint64(int fd, std::uint64_t value);
bool bk_fd_write_int32(int fd, std::int32_t value);
bool bk_fd_write_double(int fd, double value);
// fixraw below 32 bytes, raw 16 below 65,536, raw 32 above; header and bytes in two writes.
bool bk_fd_write_raw(int fd, const void* bytes, std::size_t length);
bool bk_fd_write_string(int fd, const char* string);
bool bk_fd_write_raw32_header(int fd, std::uint32_t length);
bool bk_fd_write_array_header(int fd, std::uint32_t count);
bool bk_fd_write_array32_header(int fd, std::uint32_t count);
bool bk_fd_write_map_header(int fd, std::uint32_t count);

// A uint 32 (ce) as 0 to 2^32-1, or -1.
std::int64_t bk_fd_read_uint32(int fd);
// An int 32 (d2) or float 64 (cb) into `value`; false on any failure.
bool bk_fd_read_int32(int fd, std::int32_t* value);
bool bk_fd_read_double(int fd, double* value);
// A fixraw, raw 16 or raw 32 into the buffer: its length, or -1 when the next value is not a raw, is longer
// than the capacity or is cut short. A buffer whose first byte is not zero is zeroed first; no terminating
// zero is added beyond what that left.
std::int64_t bk_fd_read_raw(int fd, void* buffer, std::size_t capacity);
// The count of a fixarray (90-9f) or of an array 32 (dd), or -1.
std::int64_t bk_fd_read_fixarray_header(int fd);
std::int64_t bk_fd_read_array32_header(int fd);

// Every byte written (a short write goes on, an interrupted one is retried); false on failure.
bool bk_fd_write_all(int fd, const void* bytes, std::size_t length);
// Every byte read, in the same way; false on failure or at the end of the file.
bool bk_fd_read_all(int fd, void* bytes, std::size_t length);

// The length of a zero-terminated string, measured without the C library.
std::size_t bk_string_length(const char* string);
