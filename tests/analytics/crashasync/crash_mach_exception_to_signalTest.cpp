/*
 * Checks how a Mach exception type and its codes become a Unix signal number and signal code. One
 * test runs a table of pairs that must translate; the other passes input that must be refused and
 * expects both outputs to stay as they were.
 */
#include "analytics/crashasync/crash_mach_exception_to_signal.h"

#include <gtest/gtest.h>

using namespace crash_mach;

TEST(crash_mach_exception_to_signalTest, MapsEachExceptionOfTheTable) {
    struct Case {
        std::uint64_t type;
        std::uint64_t code;
        int signo;
        int sigcode;
    };
    const Case cases[] = {
        {EXC_BAD_ACCESS, KERN_INVALID_ADDRESS, kSIGSEGV, kSEGV_MAPERR},
        {EXC_BAD_ACCESS, 2 /* KERN_PROTECTION_FAILURE */, kSIGBUS, kBUS_ADRERR},
        {EXC_BAD_INSTRUCTION, 1, kSIGILL, 0},
        {EXC_ARITHMETIC, 1, kSIGFPE, 0},
        {EXC_EMULATION, 1, kSIGEMT, 0},
        {EXC_SOFTWARE, EXC_UNIX_BAD_SYSCALL, kSIGSYS, 0},
        {EXC_SOFTWARE, EXC_UNIX_BAD_PIPE, kSIGPIPE, 0},
        {EXC_SOFTWARE, EXC_UNIX_ABORT, kSIGABRT, 0},
        {EXC_SOFTWARE, EXC_SOFT_SIGNAL, kSIGKILL, 0},
        {EXC_SOFTWARE, 42, kSIGABRT, 0},
        {EXC_BREAKPOINT, 1, kSIGTRAP, kTRAP_BRKPT},
    };
    for (const Case& c : cases) {
        const std::uint64_t codes[] = {c.code, 0xdead0000};
        // The outputs start at -1 so that a missing write shows: in the rows that expect signal
        // code 0, a start at 0 would hide it.
        int signo = -1;
        int sigcode = -1;
        ASSERT_TRUE(crash_mach_exception_to_signal(c.type, codes, 2, &signo, &sigcode)) << c.type;
        EXPECT_EQ(c.signo, signo) << c.type << " " << c.code;
        EXPECT_EQ(c.sigcode, sigcode) << c.type << " " << c.code;
    }
}

TEST(crash_mach_exception_to_signalTest, OneCodeOrAnUnknownTypeHasNoSignal) {
    const std::uint64_t codes[] = {KERN_INVALID_ADDRESS, 0x10};
    int signo = -1;
    int sigcode = -1;
    // With a count of 2 these codes give SIGSEGV, as in the table's first row, so the count of 1
    // alone causes the refusal.
    EXPECT_FALSE(crash_mach_exception_to_signal(EXC_BAD_ACCESS, codes, 1, &signo, &sigcode));
    EXPECT_FALSE(crash_mach_exception_to_signal(7 /* EXC_SYSCALL */, codes, 2, &signo, &sigcode));
    EXPECT_FALSE(crash_mach_exception_to_signal(10 /* EXC_CRASH */, codes, 2, &signo, &sigcode));
    EXPECT_EQ(-1, signo);
    EXPECT_EQ(-1, sigcode);
}
