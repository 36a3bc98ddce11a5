/*
 * Turns a crash message into the bytes of a report file, and builds one fixed message to feed that
 * step. The synthetic report is put together from the leaves up: system, process and signal
 * details first, then symbols, frames and registers, then the threads and images that point at
 * them, and last the top-level message. The messages refer to one another by plain pointers into
 * local storage, so all of it has to stay alive until packing has copied it into the returned
 * vector.
 */
#include "analytics/telemetry/crash/TelemetryCrashSampleReport.h"

#include "analytics/crashasync/crash_async_thread_state.h"
#include "analytics/crashasync/crash_host_platform.h"
#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include <array>
#include <string>

// Writes the magic and version first, then grows the vector by the exact packed size and packs
// straight into the new room. The message is only read; the caller keeps ownership of it and of
// what it points to.
std::vector<std::uint8_t> TelemetryCrashSampleReport::fileWithMessage(const Wkcrash__CrashReport& message) {
    std::vector<std::uint8_t> file(TelemetryCrashReport::kMagic.begin(), TelemetryCrashReport::kMagic.end());
    file.push_back(TelemetryCrashReport::kVersion);
    // The offset is taken before the resize, and the pointer is formed after it, because growing
    // the vector may move its storage.
    const std::size_t header = file.size();
    file.resize(header + wkcrash__crash_report__get_packed_size(&message));
    wkcrash__crash_report__pack(&message, file.data() + header);
    return file;
}

// Uses constants throughout, with no clock, process or loader query, so repeated calls give the
// same report. The const_casts are there because protobuf-c declares its string and byte fields as
// non-const pointers; packing only reads through them, so literals and static tables can stand
// behind them.
std::vector<std::uint8_t> TelemetryCrashSampleReport::x86_64Report() {
    constexpr std::uint64_t kGameBase = 0x555555554000;
    constexpr std::uint64_t kLibcBase = 0x7ffff7c00000;
    // The order is relied on below: the fixed values are assigned by index, so 0 to 2 must stay
    // rip, rbp and rsp, and 17 to 20 must stay rflags, cs, fs and gs.
    static const char* const kRegisterNames[] = {"rip", "rbp", "rsp", "rax",    "rbx", "rcx", "rdx",
                                                 "rdi", "rsi", "r8",  "r9",     "r10", "r11", "r12",
                                                 "r13", "r14", "r15", "rflags", "cs",  "fs",  "gs"};

    Wkcrash__CrashReport__SystemInfo system = WKCRASH__CRASH_REPORT__SYSTEM_INFO__INIT;
    // protobuf-c packs an optional number only when its has_ flag is set, so each such field here
    // is set in a pair; a value without its flag would be left out of the file.
    system.has_operating_system = 1;
    system.operating_system = static_cast<Wkcrash__CrashReport__SystemInfo__OperatingSystem>(
        crash_host_platform::kOperatingSystemUnknown);
    system.os_version = const_cast<char*>("6.1.0-28-amd64");
    system.os_build = const_cast<char*>("#1 SMP PREEMPT_DYNAMIC Debian 6.1.119-1");
    system.architecture = static_cast<Wkcrash__Architecture>(crash_host_platform::kArchitectureX86_64);
    system.timestamp = 1765641600;

    Wkcrash__CrashReport__ApplicationInfo application = WKCRASH__CRASH_REPORT__APPLICATION_INFO__INIT;
    application.identifier = const_cast<char*>("net.wakeloop.game");
    application.version = const_cast<char*>("0.1.0");

    // One processor message serves the machine and, through code_type, both images. Packing
    // follows each pointer, so the file holds a separate copy for every use.
    Wkcrash__CrashReport__Processor processor = WKCRASH__CRASH_REPORT__PROCESSOR__INIT;
    processor.has_encoding = 1;
    processor.encoding = WKCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH;
    processor.type = crash_async_thread_state::kCpuTypeX86_64;
    processor.subtype = crash_host_platform::kCpuSubtypeX86_64All;
    Wkcrash__CrashReport__MachineInfo machine = WKCRASH__CRASH_REPORT__MACHINE_INFO__INIT;
    machine.model = const_cast<char*>("x86_64");
    machine.processor = &processor;
    machine.processor_count = 8;
    machine.logical_processor_count = 8;

    Wkcrash__CrashReport__ProcessInfo process = WKCRASH__CRASH_REPORT__PROCESS_INFO__INIT;
    process.process_name = const_cast<char*>("wakeloop");
    process.process_id = 4242;
    process.process_path = const_cast<char*>("/usr/games/wakeloop");
    process.parent_process_name = const_cast<char*>("bash");
    process.parent_process_id = 4200;
    process.native = 1;
    process.has_start_time = 1;
    // Ten less than the report's timestamp, so the process starts before it crashes.
    process.start_time = 1765641590;

    Wkcrash__CrashReport__Signal signal = WKCRASH__CRASH_REPORT__SIGNAL__INIT;
    signal.name = const_cast<char*>("SIGSEGV");
    signal.code = const_cast<char*>("SEGV_MAPERR");
    signal.address = 0x10;

    // The crashed thread: three frames in the game, each inside a symbol, then one in the C library.
    struct SymbolicFrame {
        const char* name;
        std::uint64_t start;
        std::uint64_t pc;
    };
    // Innermost call first. Each pc lies past its symbol's start and inside the game image: for
    // the first frame 0x555555554000 + 0x4a31c gives 0x55555559e31c, which is 0x5c into the
    // symbol.
    static const SymbolicFrame kFrames[] = {
        {"Boat::applyThrust", kGameBase + 0x4a2c0, kGameBase + 0x4a31c},
        {"RaceScene::update", kGameBase + 0x61000, kGameBase + 0x610a8},
        {"main", kGameBase + 0x12340, kGameBase + 0x1237f},
    };
    std::array<Wkcrash__CrashReport__Symbol, 3> symbols{};
    // One pool serves both threads: entries 0 to 3 are the crashed thread's stack and entry 4 is
    // the second thread's only frame. The arrays of pointers exist because protobuf-c represents a
    // repeated message field as a pointer to pointers.
    std::array<Wkcrash__CrashReport__Thread__StackFrame, 5> frames{};
    std::array<Wkcrash__CrashReport__Thread__StackFrame*, 5> framePointers{};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The INIT value carries the message descriptor that packing needs; the zeroed array
        // element alone does not have one. It must come before any field is set, since it
        // overwrites the whole struct.
        frames[i] = WKCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT;
        framePointers[i] = &frames[i];
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        symbols[i] = WKCRASH__CRASH_REPORT__SYMBOL__INIT;
        symbols[i].name = const_cast<char*>(kFrames[i].name);
        symbols[i].start_address = kFrames[i].start;
        frames[i].pc = kFrames[i].pc;
        frames[i].symbol = &symbols[i];
    }
    // No symbol is attached to the C library frames, so the report also covers frames known only
    // by address.
    frames[3].pc = kLibcBase + 0x271ca;
    // The second thread waits in the C library.
    frames[4].pc = kLibcBase + 0x8d6f1;

    std::array<Wkcrash__CrashReport__Thread__RegisterValue, 21> registers{};
    std::array<Wkcrash__CrashReport__Thread__RegisterValue*, 21> registerPointers{};
    for (std::size_t i = 0; i < registers.size(); ++i) {
        registers[i] = WKCRASH__CRASH_REPORT__THREAD__REGISTER_VALUE__INIT;
        registers[i].name = const_cast<char*>(kRegisterNames[i]);
        // Gives every register a distinct, recognisable value, 0x1001 times its index: rax at
        // index 3 becomes 0x3003 and r15 at index 16 becomes 0x10010. A mixed-up order then shows
        // in the output.
        registers[i].value = 0x1000 * i + i;
        registerPointers[i] = &registers[i];
    }
    // These replace the pattern, so they must follow the loop. The rip value equals the pc of
    // frame 0, which keeps the registers and the stack in agreement.
    registers[0].value = kFrames[0].pc;
    registers[1].value = 0x7fffffffe3a0;
    registers[2].value = 0x7fffffffe370;
    registers[17].value = 0x10246; // rflags
    registers[18].value = 0x33;    // cs
    registers[19].value = 0;       // fs
    registers[20].value = 0;       // gs

    std::array<Wkcrash__CrashReport__Thread, 2> threads{};
    threads[0] = WKCRASH__CRASH_REPORT__THREAD__INIT;
    threads[0].thread_number = 0;
    threads[0].crashed = 1;
    // Takes pointers 0 to 3. The count and the offset of 4 used for the second thread must change
    // together if a frame is added to this stack.
    threads[0].n_frames = 4;
    threads[0].frames = framePointers.data();
    threads[0].n_registers = registerPointers.size();
    threads[0].registers = registerPointers.data();
    threads[1] = WKCRASH__CRASH_REPORT__THREAD__INIT;
    threads[1].thread_number = 1;
    // Only the crashed thread has registers; this one leaves the register count and the crashed
    // flag at their INIT values.
    threads[1].n_frames = 1;
    threads[1].frames = framePointers.data() + 4;
    std::array<Wkcrash__CrashReport__Thread*, 2> threadPointers{&threads[0], &threads[1]};

    // Build-ids of 20 bytes, the usual length of a GNU build-id.
    static const std::uint8_t kGameBuildId[20] = {0x3f, 0x1c, 0x9a, 0x00, 0xab, 0x42, 0x17, 0x88, 0x5e, 0x61,
                                                  0xd0, 0x0d, 0xfe, 0xed, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
    static const std::uint8_t kLibcBuildId[20] = {0x94, 0xe5, 0x26, 0x3b, 0x1a, 0x7c, 0x09, 0xd4, 0x2b, 0x67,
                                                  0x80, 0x5f, 0x11, 0xc3, 0xaa, 0x02, 0x6e, 0x9d, 0x34, 0xf0};
    std::array<Wkcrash__CrashReport__BinaryImage, 2> images{};
    for (auto& image : images) {
        image = WKCRASH__CRASH_REPORT__BINARY_IMAGE__INIT;
        image.code_type = &processor;
        image.has_uuid = 1;
    }
    // Listed as the loader lists them: the C library's mapping first is fine, the text form sorts them.
    images[0].base_address = kLibcBase;
    // Base and size must cover the frames that belong to the image. Here the range ends at
    // 0x7ffff7dc0000, and the two library pcs, at offsets 0x271ca and 0x8d6f1, fall inside it.
    images[0].size = 0x1c0000;
    images[0].name = const_cast<char*>("/usr/lib/x86_64-linux-gnu/libc.so.6");
    // A protobuf-c byte field is a length followed by a pointer, so sizeof keeps the length in
    // step with the table.
    images[0].uuid = {sizeof kLibcBuildId, const_cast<std::uint8_t*>(kLibcBuildId)};
    images[1].base_address = kGameBase;
    images[1].size = 0x200000;
    images[1].name = const_cast<char*>("/usr/games/wakeloop");
    images[1].uuid = {sizeof kGameBuildId, const_cast<std::uint8_t*>(kGameBuildId)};
    std::array<Wkcrash__CrashReport__BinaryImage*, 2> imagePointers{&images[0], &images[1]};

    static const std::uint8_t kReportUUID[16] = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                                 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    Wkcrash__CrashReport__ReportInfo info = WKCRASH__CRASH_REPORT__REPORT_INFO__INIT;
    info.user_requested = 0;
    info.has_uuid = 1;
    info.uuid = {sizeof kReportUUID, const_cast<std::uint8_t*>(kReportUUID)};

    Wkcrash__CrashReport report = WKCRASH__CRASH_REPORT__INIT;
    report.system_info = &system;
    report.application_info = &application;
    report.machine_info = &machine;
    report.process_info = &process;
    report.signal = &signal;
    report.n_threads = threadPointers.size();
    report.threads = threadPointers.data();
    report.n_binary_images = imagePointers.size();
    report.binary_images = imagePointers.data();
    report.report_info = &info;
    return fileWithMessage(report);
}
