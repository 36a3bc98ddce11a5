/*
 * Checks that the lines each request prints to its own LabRequestLog reach the shared file as one
 * unbroken block, even when several threads print at the same moment. The file is read back only
 * after the threads are joined.
 */
#include "tools/lab/LabRequestLog.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Requests served at once each print a few lines with the others printing between them; the output holds
// each request's lines together and in order.
TEST(LabRequestLogTest, ConcurrentRequestsPrintWholeNeverInterleaved) {
    constexpr int kRequests = 8;
    constexpr int kLines = 4;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    // Holds each thread after a line until the other seven have printed theirs, so without
    // grouping by the log the file would surely mix requests.
    std::barrier lineByLine(kRequests);
    std::vector<std::thread> requests;
    for (int r = 0; r < kRequests; ++r) {
        requests.emplace_back([&, r] {
            const LabRequestLog log(out);
            for (int line = 0; line < kLines; ++line) {
                std::fprintf(log.stream(), "request %d line %d\n", r, line);
                std::fflush(log.stream());
                lineByLine.arrive_and_wait();
            }
        });
    }
    for (std::thread& request : requests)
        request.join();

    std::rewind(out);
    std::vector<std::string> lines;
    char line[64];
    while (std::fgets(line, sizeof line, out))
        lines.emplace_back(line);
    std::fclose(out);
    ASSERT_EQ(static_cast<std::size_t>(kRequests * kLines), lines.size());
    // Requests may finish in any order, so the first line of each block of four tells which
    // request the block must belong to.
    for (std::size_t at = 0; at < lines.size(); at += kLines) {
        int request = -1;
        ASSERT_EQ(1, std::sscanf(lines[at].c_str(), "request %d", &request));
        for (int l = 0; l < kLines; ++l)
            EXPECT_EQ("request " + std::to_string(request) + " line " + std::to_string(l) + "\n",
                      lines[at + static_cast<std::size_t>(l)]);
    }
}

} // namespace
