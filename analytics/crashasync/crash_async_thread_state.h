#pragma once

#include <cstddef>
#include <cstdint>
#include <ucontext.h>

// A thread's registers as the crash reporter keeps them: a fixed record, filled from a signal's context or
// captured on the calling thread, with the register names and DWARF numbers of the processor's psABI.
// Whatever the processor, index 0 is the program counter, 1 the frame pointer and 2 the stack pointer; the
// frame walker relies on it. Two processors are known: x86_64 (rip, rbp, rsp, rax ... r15, rflags, cs, fs,
// gs) and aarch64 (pc, fp, sp, x0-x28, lr, cpsr). Every operation is async-signal-safe.
class crash_async_thread_state {
public:
    // The processors by their Mach CPU types, the numbering the report file uses.
    static constexpr std::uint32_t kCpuTypeX86_64 = 0x1000007;
    static constexpr std::uint32_t kCpuTypeArm64 = 0x100000C;
    static constexpr std::uint32_t kStackGrowsUp = 1;
    static constexpr std::uint32_t kStackGrowsDown = 2;
    static constexpr std::size_t kPC = 0;
    static constexpr std::size_t kFP = 1;
    static constexpr std::size_t kSP = 2;
    static constexpr std::size_t kMaxRegisters = 34;

    // The processor this program runs on, 0 when it is neither of the two.
    static std::uint32_t hostCpuType();

    // Empty, for the given processor: 0, or CRASH_ENOTSUP for an unknown CPU type.
    int init(std::uint32_t cpuType);
    // Every register of a signal's context (this processor's layout), all valid.
    void initWithContext(const ucontext_t& context);

    // Records the calling thread's registers as they will be right after this call returns (pc the return
    // address, fp and sp the caller's), then calls `callback` on the same stack; returns its result.
    using CaptureCallback = int (*)(crash_async_thread_state* state, void* context);
    static int capture(CaptureCallback callback, void* context);

    std::uint32_t cpuType() const { return _cpuType; }
    std::uint32_t stackDirection() const { return _stackDirection; }
    // The width of a general register in bytes.
    std::uint32_t registerWidth() const { return _registerWidth; }
    std::size_t registerCount() const;
    // The register's name, e.g. "rbp"; an index at or above the count is a programming error (null).
    const char* registerName(std::size_t index) const;

    std::uint64_t getRegister(std::size_t index) const;
    // Sets the value and marks it valid.
    void setRegister(std::size_t index, std::uint64_t value);
    bool hasRegister(std::size_t index) const;
    void clearRegister(std::size_t index);
    void clearAllRegisters() { _validRegisters = 0; }
    // Keeps only the callee-preserved registers: those a caller's frame still holds after a call.
    void clearVolatileRegisters();

    // The register of a DWARF number and back; false when there is none.
    bool mapDwarfToRegister(std::uint64_t dwarf, std::size_t* index) const;
    bool mapRegisterToDwarf(std::size_t index, std::uint64_t* dwarf) const;

private:
    std::uint32_t _stackDirection = kStackGrowsDown;
    std::uint32_t _registerWidth = 8;
    std::uint64_t _validRegisters = 0;
    std::uint32_t _cpuType = 0;
    std::uint64_t _registers[kMaxRegisters] = {};
};
