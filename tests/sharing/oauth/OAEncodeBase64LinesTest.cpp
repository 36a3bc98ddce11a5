/*
 * Checks base64 encoding into a caller's buffer: known vectors, a CRLF after a full line of 72
 * characters, and a refusal that leaves the outputs alone. The helper sizes its buffer with
 * OABase64LinesLength and keeps only as many characters as the encoder reports.
 */
#include "sharing/oauth/OAEncodeBase64Lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string encode(std::string_view input) {
    std::vector<char> out(OABase64LinesLength(input.size()));
    std::size_t length = 0;
    EXPECT_TRUE(OAEncodeBase64Lines({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, out,
                                    length));
    return std::string(out.data(), length);
}

// RFC 4648 section 10.
TEST(OAEncodeBase64LinesTest, EncodesTheRfcVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(encode(input), output) << input;
}

TEST(OAEncodeBase64LinesTest, BreaksTheLineAfterEvery72Characters) {
    // 54 bytes make 54 / 3 * 4 = 72 characters, exactly one line. The 55th byte below starts a new
    // line with AA==.
    const std::string line = encode(std::string(54, '\xFF'));
    EXPECT_EQ(line, std::string(72, '/') + "\r\n") << "a line that ends the text is closed too";
    const std::string longer = encode(std::string(55, '\0'));
    EXPECT_EQ(longer, std::string(72, 'A') + "\r\nAA==");
    EXPECT_EQ(OABase64LinesLength(108), 144u + 4u);
}

TEST(OAEncodeBase64LinesTest, AShortBufferWritesNothing) {
    // Four bytes need eight characters, one more than the buffer has.
    const std::uint8_t input[] = {1, 2, 3, 4};
    char out[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    std::size_t length = 99;
    EXPECT_FALSE(OAEncodeBase64Lines(input, out, length));
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(std::string(out, 7), "xxxxxxx");
}

} // namespace
