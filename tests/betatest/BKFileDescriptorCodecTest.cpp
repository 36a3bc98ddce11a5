/*
 * Checks the MessagePack readers and writers that work straight on a file descriptor, using files
 * held in memory. Each round trip writes values, rewinds and reads them back, while the failure
 * cases start from hand-made bytes. Writes and reads move the same file offset, so values must be
 * read in the order they were written.
 */
#include "betatest/BKFileDescriptorCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A file in memory, rewound for reading.
class MemoryFile {
public:
    MemoryFile() : fd(::memfd_create("codec", 0)) {}
    ~MemoryFile() { ::close(fd); }
    void rewind() const { ::lseek(fd, 0, SEEK_SET); }
    // Returns void because ASSERT_EQ leaves the enclosing function with a plain return.
    void put(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        rewind();
    }
    const int fd;
};

} // namespace

TEST(BKFileDescriptorCodec, RawsOfEveryFormReadBackWhole) {
    // 65,535 is a real raw 16 length, not a failure.
    for (const std::size_t length : {0u, 31u, 32u, 65535u, 65536u}) {
        MemoryFile file;
        const std::string text(length, 'r');
        ASSERT_TRUE(bk_fd_write_string(file.fd, text.c_str()));
        file.rewind();
        // The 'x' fill shows that the zero behind the text came from the reader; 70,000 leaves
        // room for it even at 65,536.
        std::vector<char> buffer(70000, 'x');
        EXPECT_EQ(bk_fd_read_raw(file.fd, buffer.data(), buffer.size()), static_cast<std::int64_t>(length));
        EXPECT_EQ(std::string(buffer.data(), length), text);
        EXPECT_EQ(buffer[length], '\0') << "a used buffer is zeroed first";
    }
}

TEST(BKFileDescriptorCodec, ReadersAnswerMinusOneForEveryFailure) {
    MemoryFile cut;
    // A raw 16 header promising 5 bytes, with only 2 behind it.
    cut.put({0xda, 0x00, 0x05, 'a', 'b'});
    char buffer[16];
    EXPECT_EQ(bk_fd_read_raw(cut.fd, buffer, sizeof buffer), -1) << "a short file";
    MemoryFile tooLong;
    tooLong.put({0xa5, 'a', 'b', 'c', 'd', 'e'});
    EXPECT_EQ(bk_fd_read_raw(tooLong.fd, buffer, 4), -1) << "longer than the buffer";
    MemoryFile other;
    other.put({0xd2, 0, 0, 0, 1});
    EXPECT_EQ(bk_fd_read_raw(other.fd, buffer, sizeof buffer), -1) << "not a raw";
    EXPECT_EQ(bk_fd_read_uint32(other.fd), -1) << "an int 32 is not a uint 32";
    MemoryFile empty;
    EXPECT_EQ(bk_fd_read_array32_header(empty.fd), -1);
    EXPECT_EQ(bk_fd_read_fixarray_header(empty.fd), -1);
    // A failed read must leave the caller's value alone, hence a start other than 0.
    std::int32_t value = 7;
    EXPECT_FALSE(bk_fd_read_int32(empty.fd, &value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(bk_fd_write_nil(-1));
}

TEST(BKFileDescriptorCodec, NumbersAndHeadersRoundTrip) {
    MemoryFile file;
    ASSERT_TRUE(bk_fd_write_uint32(file.fd, 4294967295u));
    ASSERT_TRUE(bk_fd_write_int32(file.fd, -1));
    ASSERT_TRUE(bk_fd_write_double(file.fd, -2.5));
    ASSERT_TRUE(bk_fd_write_array32_header(file.fd, 3));
    ASSERT_TRUE(bk_fd_write_array_header(file.fd, 15));
    ASSERT_TRUE(bk_fd_write_array_header(file.fd, 16));
    ASSERT_TRUE(bk_fd_write_map_header(file.fd, 65536));
    file.rewind();
    // The result is wider than 32 bits, so the largest value stays distinct from -1.
    EXPECT_EQ(bk_fd_read_uint32(file.fd), 4294967295LL);
    std::int32_t integer = 0;
    ASSERT_TRUE(bk_fd_read_int32(file.fd, &integer));
    EXPECT_EQ(integer, -1) << "a stored -1 is a value, not a failure";
    double real = 0;
    ASSERT_TRUE(bk_fd_read_double(file.fd, &real));
    EXPECT_EQ(real, -2.5);
    EXPECT_EQ(bk_fd_read_array32_header(file.fd), 3);
    EXPECT_EQ(bk_fd_read_fixarray_header(file.fd), 15);
    // 16 is one too many for a fixarray, so 3 bytes of array 16 header precede 5 of map 32.
    std::uint8_t rest[8];
    ASSERT_EQ(::read(file.fd, rest, sizeof rest), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(rest, rest + 8),
              (std::vector<std::uint8_t>{0xdc, 0, 16, 0xdf, 0, 1, 0, 0}));
}
