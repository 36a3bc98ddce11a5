#pragma once

#include <cstddef>
#include <cstdint>

// The signal a Mach exception stands for, as the reports of a system with Mach exceptions name it. The
// numbers are that system's own (SIGBUS is 10 there, SIGEMT 7, SIGSYS 12), not this one's: a Mach exception
// only ever comes from such a system's report.
namespace crash_mach {
enum ExceptionType : std::uint64_t {
    EXC_BAD_ACCESS = 1,
    EXC_BAD_INSTRUCTION = 2,
    EXC_ARITHMETIC = 3,
    EXC_EMULATION = 4,
    EXC_SOFTWARE = 5,
    EXC_BREAKPOINT = 6,
};
constexpr std::uint64_t KERN_INVALID_ADDRESS = 1;
constexpr std::uint64_t EXC_UNIX_BAD_SYSCALL = 0x10000;
constexpr std::uint64_t EXC_UNIX_BAD_PIPE = 0x10001;
constexpr std::uint64_t EXC_UNIX_ABORT = 0x10002;
constexpr std::uint64_t EXC_SOFT_SIGNAL = 0x10003;

enum Signal : int {
    kSIGILL = 4,
    kSIGTRAP = 5,
    kSIGABRT = 6,
    kSIGEMT = 7,
    kSIGFPE = 8,
    kSIGKILL = 9,
    kSIGBUS = 10,
    kSIGSEGV = 11,
    kSIGSYS = 12,
    kSIGPIPE = 13,
};
constexpr int kSEGV_MAPERR = 1;
constexpr int kBUS_ADRERR = 2;
constexpr int kTRAP_BRKPT = 1;
} // namespace crash_mach

// Maps the exception to a signal and its code; false (outputs untouched) when it has fewer than two codes
// or its type has no signal. The fault address is the second code.
bool crash_mach_exception_to_signal(std::uint64_t type, const std::uint64_t* codes, std::size_t count,
                                    int* signo, int* sigcode);
