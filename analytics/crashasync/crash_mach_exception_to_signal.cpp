/*
 * Picks the signal by exception type, and for software exceptions by the first code, into locals
 * that are copied out at the end; either output pointer may be null.
 */
#include "analytics/crashasync/crash_mach_exception_to_signal.h"

using namespace crash_mach;

bool crash_mach_exception_to_signal(std::uint64_t type, const std::uint64_t* codes, std::size_t count,
                                    int* signo, int* sigcode) {
    if (count < 2 || !codes)
        return false;
    int signal = 0;
    // Stays 0 for signals that get no specific code here, such as SIGILL or SIGFPE.
    int code = 0;
    switch (type) {
    case EXC_BAD_ACCESS:
        // A first code of 1 gives signal 11 with code 1; any other value gives signal 10 with code
        // 2.
        if (codes[0] == KERN_INVALID_ADDRESS) {
            signal = kSIGSEGV;
            code = kSEGV_MAPERR;
        } else {
            signal = kSIGBUS;
            code = kBUS_ADRERR;
        }
        break;
    case EXC_BAD_INSTRUCTION:
        signal = kSIGILL;
        break;
    case EXC_ARITHMETIC:
        signal = kSIGFPE;
        break;
    case EXC_EMULATION:
        signal = kSIGEMT;
        break;
    case EXC_SOFTWARE:
        switch (codes[0]) {
        case EXC_UNIX_BAD_SYSCALL:
            signal = kSIGSYS;
            break;
        case EXC_UNIX_BAD_PIPE:
            signal = kSIGPIPE;
            break;
        case EXC_SOFT_SIGNAL:
            signal = kSIGKILL;
            break;
        // EXC_UNIX_ABORT has no case of its own and lands here, together with unlisted codes.
        default:
            signal = kSIGABRT;
            break;
        }
        break;
    case EXC_BREAKPOINT:
        signal = kSIGTRAP;
        code = kTRAP_BRKPT;
        break;
    default:
        return false;
    }
    if (signo)
        *signo = signal;
    if (sigcode)
        *sigcode = code;
    return true;
}
