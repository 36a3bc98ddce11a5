/*
 * Turns a signal's or the calling thread's machine context into a register record addressed by
 * small indexes, and translates those indexes to names and DWARF numbers. Constant tables, one set
 * per processor, drive the lookups: the record stores only a CPU type, and the methods find their
 * table through it. An init that succeeds must therefore come first, since until then the register
 * count is 0 and setRegister ignores every write. Values and validity are kept apart, one bit per
 * index in a 64-bit mask, so clearing registers touches only the mask.
 */
#include "analytics/crashasync/crash_async_thread_state.h"

#include "analytics/crashasync/crash_async_read.h"

namespace {

struct DwarfRow {
    std::uint64_t dwarf;
    std::size_t index;
};

// The pointers refer to static arrays, so a lookup allocates nothing and is usable in a signal
// handler. The indexes in `preserved` and `dwarf` are positions in `names`, so reordering the
// names means renumbering both.
struct Processor {
    std::uint32_t cpuType;
    const char* const* names;
    std::size_t count;
    const std::size_t* preserved;
    std::size_t preservedCount;
    const DwarfRow* dwarf;
    std::size_t dwarfCount;
};

// x86_64: the program counter, frame and stack pointers first, then the order of the psABI's integer
// registers, the flags and the segment registers.
constexpr const char* kX86_64Names[] = {"rip", "rbp", "rsp", "rax",    "rbx", "rcx", "rdx",
                                        "rdi", "rsi", "r8",  "r9",     "r10", "r11", "r12",
                                        "r13", "r14", "r15", "rflags", "cs",  "fs",  "gs"};
// rbx, rbp, r12-r15.
constexpr std::size_t kX86_64Preserved[] = {4, 1, 13, 14, 15, 16};
// The System V AMD64 psABI's DWARF numbers; 16 is the return address column, the program counter.
constexpr DwarfRow kX86_64Dwarf[] = {{0, 3},   {1, 6},   {2, 5},  {3, 4},   {4, 8},   {5, 7},   {6, 1},
                                     {7, 2},   {8, 9},   {9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 14},
                                     {14, 15}, {15, 16}, {16, 0}, {49, 17}, {51, 18}, {54, 19}, {55, 20}};

// xN sits at index 3 + N, so x28 is 31; lr at 32 and cpsr at 33 then fill the 34 slots of
// kMaxRegisters exactly. A longer list needs that constant raised too.
constexpr const char* kArm64Names[] = {"pc",  "fp",  "sp",  "x0",  "x1",  "x2",  "x3",  "x4",  "x5",
                                       "x6",  "x7",  "x8",  "x9",  "x10", "x11", "x12", "x13", "x14",
                                       "x15", "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23",
                                       "x24", "x25", "x26", "x27", "x28", "lr",  "cpsr"};
// x19-x28 and the frame pointer x29.
constexpr std::size_t kArm64Preserved[] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 1};
// The AArch64 DWARF numbers: x0-x30 are 0-30 (x29 the frame pointer, x30 the link register), sp 31, pc 32.
constexpr DwarfRow kArm64Dwarf[] = {{0, 3},   {1, 4},   {2, 5},   {3, 6},   {4, 7},   {5, 8},   {6, 9},
                                    {7, 10},  {8, 11},  {9, 12},  {10, 13}, {11, 14}, {12, 15}, {13, 16},
                                    {14, 17}, {15, 18}, {16, 19}, {17, 20}, {18, 21}, {19, 22}, {20, 23},
                                    {21, 24}, {22, 25}, {23, 26}, {24, 27}, {25, 28}, {26, 29}, {27, 30},
                                    {28, 31}, {29, 1},  {30, 32}, {31, 2},  {32, 0}};

// Takes the array by reference, so passing a pointer fails to compile instead of giving a wrong
// count.
template <typename T, std::size_t N>
constexpr std::size_t countOf(const T (&)[N]) {
    return N;
}

constexpr Processor kProcessors[] = {
    {crash_async_thread_state::kCpuTypeX86_64, kX86_64Names, countOf(kX86_64Names), kX86_64Preserved,
     countOf(kX86_64Preserved), kX86_64Dwarf, countOf(kX86_64Dwarf)},
    {crash_async_thread_state::kCpuTypeArm64, kArm64Names, countOf(kArm64Names), kArm64Preserved,
     countOf(kArm64Preserved), kArm64Dwarf, countOf(kArm64Dwarf)},
};

const Processor* processorOf(std::uint32_t cpuType) {
    for (const Processor& processor : kProcessors)
        if (processor.cpuType == cpuType)
            return &processor;
    return nullptr;
}

} // namespace

std::uint32_t crash_async_thread_state::hostCpuType() {
#if defined(__x86_64__)
    return kCpuTypeX86_64;
#elif defined(__aarch64__)
    return kCpuTypeArm64;
#else
    return 0;
#endif
}

int crash_async_thread_state::init(std::uint32_t cpuType) {
    // Checked before the reset, so an unknown CPU type leaves the record as it was.
    if (!processorOf(cpuType))
        return CRASH_ENOTSUP;
    *this = crash_async_thread_state();
    _cpuType = cpuType;
    _registerWidth = 8;
    _stackDirection = kStackGrowsDown;
    return CRASH_ESUCCESS;
}

void crash_async_thread_state::initWithContext(const ucontext_t& context) {
    init(hostCpuType());
#if defined(__x86_64__)
    const greg_t* gregs = context.uc_mcontext.gregs;
    // The position in this list is the record's index, so it must follow the first 18 entries of
    // kX86_64Names; the segment registers continue at 18.
    constexpr int kOrder[] = {REG_RIP, REG_RBP, REG_RSP, REG_RAX, REG_RBX, REG_RCX,
                              REG_RDX, REG_RDI, REG_RSI, REG_R8,  REG_R9,  REG_R10,
                              REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_EFL};
    for (std::size_t i = 0; i < countOf(kOrder); ++i)
        setRegister(i, static_cast<std::uint64_t>(gregs[kOrder[i]]));
    // cs, gs and fs share one word, 16 bits each.
    const auto segments = static_cast<std::uint64_t>(gregs[REG_CSGSFS]);
    // The word holds cs, gs, fs from the low bits up while the names run cs, fs, gs, hence the
    // shift of 32 for index 19 and 16 for index 20.
    setRegister(18, segments & 0xffff);
    setRegister(19, (segments >> 32) & 0xffff);
    setRegister(20, (segments >> 16) & 0xffff);
#elif defined(__aarch64__)
    const mcontext_t& machine = context.uc_mcontext;
    setRegister(kPC, machine.pc);
    setRegister(kFP, machine.regs[29]);
    setRegister(kSP, machine.sp);
    for (std::size_t i = 0; i <= 28; ++i)
        setRegister(3 + i, machine.regs[i]);
    setRegister(32, machine.regs[30]);
    setRegister(33, machine.pstate);
#else
    (void)context;
#endif
}

// Must not be inlined: the return address and frame read below have to belong to this call, not to
// the function that made it.
__attribute__((noinline)) int crash_async_thread_state::capture(CaptureCallback callback, void* context) {
    ucontext_t machine;
    // Any field getcontext leaves unwritten then reads as 0 rather than as old stack contents.
    crash_async_memset(&machine, 0, sizeof machine);
    getcontext(&machine);
    crash_async_thread_state state;
    state.initWithContext(machine);
    // getcontext saw this function's own frame; the caller's state once the call returns is one frame up.
    const auto* frame = static_cast<const std::uint64_t*>(__builtin_frame_address(0));
    state.setRegister(kPC, reinterpret_cast<std::uint64_t>(__builtin_return_address(0)));
    // The frame pointer addresses a pair of words: the caller's saved frame pointer, then the
    // return address.
    state.setRegister(kFP, frame[0]);
    state.setRegister(kSP, reinterpret_cast<std::uint64_t>(__builtin_dwarf_cfa()));
#if defined(__aarch64__)
    // The caller's link register: the return address its own frame record keeps.
    std::uint64_t callerReturn = 0;
    // Read through the kernel because the caller's frame pointer may not point at a record; on
    // failure lr keeps the value taken from the context.
    if (crash_async_read(frame[0], 8, &callerReturn, sizeof callerReturn) == CRASH_ESUCCESS)
        state.setRegister(32, callerReturn);
#endif
    // Runs while this frame is still live, and `state` is a local, so the callback must not keep
    // the pointer.
    return callback(&state, context);
}

std::size_t crash_async_thread_state::registerCount() const {
    const Processor* processor = processorOf(_cpuType);
    return processor ? processor->count : 0;
}

const char* crash_async_thread_state::registerName(std::size_t index) const {
    const Processor* processor = processorOf(_cpuType);
    return processor && index < processor->count ? processor->names[index] : nullptr;
}

// A cleared register still returns its old value, and one never set returns 0, so only hasRegister
// tells whether the value means anything.
std::uint64_t crash_async_thread_state::getRegister(std::size_t index) const {
    return index < kMaxRegisters ? _registers[index] : 0;
}

void crash_async_thread_state::setRegister(std::size_t index, std::uint64_t value) {
    // The bound is the processor's own count, not the array's size: on x86_64 index 21 is refused
    // although the array has 34 slots.
    if (index >= registerCount())
        return;
    _registers[index] = value;
    _validRegisters |= std::uint64_t{1} << index;
}

bool crash_async_thread_state::hasRegister(std::size_t index) const {
    // The bound also keeps the shift below 64, past which it would be undefined.
    return index < kMaxRegisters && (_validRegisters >> index) & 1;
}

void crash_async_thread_state::clearRegister(std::size_t index) {
    if (index < kMaxRegisters)
        _validRegisters &= ~(std::uint64_t{1} << index);
}

// Builds a mask from the preserved list, on x86_64 bits 1, 4 and 13 to 16, or 0x1E012, and
// intersects it with the valid bits. A preserved register that was not valid stays so, and the
// program counter and stack pointer are dropped, being in neither list.
void crash_async_thread_state::clearVolatileRegisters() {
    const Processor* processor = processorOf(_cpuType);
    if (!processor)
        return;
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < processor->preservedCount; ++i)
        kept |= std::uint64_t{1} << processor->preserved[i];
    _validRegisters &= kept;
}

// Searches the rows because DWARF numbers have gaps: on x86_64, 7 gives index 2 (rsp), while 17
// has no row. `index` is written only on success.
bool crash_async_thread_state::mapDwarfToRegister(std::uint64_t dwarf, std::size_t* index) const {
    const Processor* processor = processorOf(_cpuType);
    for (std::size_t i = 0; processor && i < processor->dwarfCount; ++i)
        if (processor->dwarf[i].dwarf == dwarf) {
            *index = processor->dwarf[i].index;
            return true;
        }
    return false;
}

// The same rows searched by index. On aarch64 cpsr, index 33, has no row and gives false.
bool crash_async_thread_state::mapRegisterToDwarf(std::size_t index, std::uint64_t* dwarf) const {
    const Processor* processor = processorOf(_cpuType);
    for (std::size_t i = 0; processor && i < processor->dwarfCount; ++i)
        if (processor->dwarf[i].index == index) {
            *dwarf = processor->dwarf[i].dwarf;
            return true;
        }
    return false;
}
