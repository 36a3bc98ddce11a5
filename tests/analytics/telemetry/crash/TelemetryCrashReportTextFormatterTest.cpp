/*
 * Checks the text written for a decoded crash report. Each test sets up a report, packs it into
 * file bytes and passes them through textOf, which decodes and formats them, so decoder and
 * formatter are tested together. Two tests compare the whole text, for a 32-bit ARM report and an
 * x86-64 one, which fixes spacing, section order and placeholders. The others look for fragments
 * that show a single rule, such as how a system, an architecture or a symbol is named.
 */
#include "analytics/telemetry/crash/TelemetryCrashReportTextFormatter.h"

#include "CrashReportFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file that does not decode fails the test here and gives an empty text, so the caller's
// comparison goes on without a null report.
std::string textOf(const std::vector<std::uint8_t>& file) {
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(file, &error);
    EXPECT_TRUE(report) << error.description();
    return report ? TelemetryCrashReportTextFormatter().formatReport(*report) : std::string();
}

// A 32-bit ARM report as an old phone wrote it: no image code types, a processor of CPU type 12, no
// process information, seventeen registers, a symbol with the system's underscore, an image of size 0 and
// a thread without frames.
void armReport(CrashReportFixture& f) {
    // In protobuf-c an optional number is packed only when its has_ flag is set; without the flag
    // the encoding would be left out of the file.
    f.processor.has_encoding = 1;
    f.processor.encoding = WKCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH;
    f.processor.type = 12;
    f.processor.subtype = 9;
    f.machine.processor = &f.processor;
    f.machine.processor_count = 1;
    f.machine.logical_processor_count = 1;
    f.report.machine_info = &f.machine;
    // The offset shown is the program counter less the symbol's start: 0x100c - 0x1000 = 12, hence
    // "main + 12" in the text.
    f.thread.frames[0]->pc = 0x100c;
    f.thread.frames[0]->symbol = &f.newSymbol("_main", 0x1000);
    f.addFrame(f.thread, 0x5000);
    const char* const names[] = {"r0", "r1",  "r2",  "r3",  "r4", "r5", "r6", "r7",  "r8",
                                 "r9", "r10", "r11", "r12", "sp", "lr", "pc", "cpsr"};
    // The values count up from 0 in the order of the names, so each number in the text tells which
    // register it came from: r12 gets 12 and is shown as "ip: 0x0000000c", and cpsr, the
    // seventeenth, gets 0x10.
    std::uint64_t value = 0;
    for (const char* name : names)
        f.addRegister(f.thread, name, value++);
    f.newThread(1);
    // With size 0 the last address, base + size - 1, would fall below the base; the text shows
    // 0x3000 for both ends instead.
    f.newImage(0x3000, 0, "/usr/lib/empty.dylib");
}

} // namespace

TEST(TelemetryCrashReportTextFormatterTest, ArmReportWithoutImageCodeTypes) {
    CrashReportFixture f;
    armReport(f);
    EXPECT_EQ("Incident Identifier: ???\n"
              "CrashReporter Key:   TODO\n"
              "Hardware Model:      ???\n"
              "Process:         ??? [???]\n"
              "Path:            ???\n"
              "Identifier:      net.wakeloop.game\n"
              "Version:         1.0\n"
              "Code Type:       ARM\n"
              "Parent Process:  ??? [???]\n"
              "\n"
              "Date/Time:       2001-09-09 01:46:40 +0000\n"
              "OS Version:      iPhone OS 7.0 (?\?\?)\n"
              "Report Version:  104\n"
              "\n"
              "Exception Type:  SIGSEGV\n"
              "Exception Codes: SEGV_MAPERR at 0x10\n"
              "Crashed Thread:  0\n"
              "\n"
              "Thread 0 Crashed:\n"
              "0   Wakeloop                            0x0000100c main + 12\n"
              "1   ???                                 0x00005000 0x0 + 0\n"
              "\n"
              "Thread 1:\n"
              "\n"
              "Thread 0 crashed with ARM Thread State:\n"
              "    r0: 0x00000000     r1: 0x00000001     r2: 0x00000002     r3: 0x00000003 \n"
              "    r4: 0x00000004     r5: 0x00000005     r6: 0x00000006     r7: 0x00000007 \n"
              "    r8: 0x00000008     r9: 0x00000009    r10: 0x0000000a    r11: 0x0000000b \n"
              "    ip: 0x0000000c     sp: 0x0000000d     lr: 0x0000000e     pc: 0x0000000f \n"
              "  cpsr: 0x00000010 \n"
              "\n"
              "Binary Images:\n"
              "    0x1000 -     0x1fff  Wakeloop ???  <?\?\?> /app/Wakeloop\n"
              "    0x3000 -     0x3000  empty.dylib ???  <?\?\?> /usr/lib/empty.dylib\n",
              textOf(f.file()));
}

TEST(TelemetryCrashReportTextFormatterTest, X86_64ReportAsThisMachineWritesIt) {
    // A frame without a symbol is given from its image's base: 0x7ffff7c271ca - 0x7ffff7c00000 =
    // 0x271ca, which is 160202. The range of an image ends with its last address, not the one
    // after it. The 21 registers fill five rows of four and leave gs alone on the sixth; the long
    // rows are split into two literals only in this source.
    EXPECT_EQ("Incident Identifier: 6BA7B810-9DAD-11D1-80B4-00C04FD430C8\n"
              "CrashReporter Key:   TODO\n"
              "Hardware Model:      x86_64\n"
              "Process:         wakeloop [4242]\n"
              "Path:            /usr/games/wakeloop\n"
              "Identifier:      net.wakeloop.game\n"
              "Version:         0.1.0\n"
              "Code Type:       X86-64\n"
              "Parent Process:  bash [4200]\n"
              "\n"
              "Date/Time:       2025-12-13 16:00:00 +0000\n"
              "OS Version:      Unknown (3) 6.1.0-28-amd64 (#1 SMP PREEMPT_DYNAMIC Debian 6.1.119-1)\n"
              "Report Version:  104\n"
              "\n"
              "Exception Type:  SIGSEGV\n"
              "Exception Codes: SEGV_MAPERR at 0x10\n"
              "Crashed Thread:  0\n"
              "\n"
              "Thread 0 Crashed:\n"
              "0   wakeloop                            0x000055555559e31c Boat::applyThrust + 92\n"
              "1   wakeloop                            0x00005555555b50a8 RaceScene::update + 168\n"
              "2   wakeloop                            0x000055555556637f main + 63\n"
              "3   libc.so.6                           0x00007ffff7c271ca 0x7ffff7c00000 + 160202\n"
              "\n"
              "Thread 1:\n"
              "0   libc.so.6                           0x00007ffff7c8d6f1 0x7ffff7c00000 + 579313\n"
              "\n"
              "Thread 0 crashed with X86-64 Thread State:\n"
              "   rip: 0x000055555559e31c    rbp: 0x00007fffffffe3a0    rsp: 0x00007fffffffe370    rax: "
              "0x0000000000003003 \n"
              "   rbx: 0x0000000000004004    rcx: 0x0000000000005005    rdx: 0x0000000000006006    rdi: "
              "0x0000000000007007 \n"
              "   rsi: 0x0000000000008008     r8: 0x0000000000009009     r9: 0x000000000000a00a    r10: "
              "0x000000000000b00b \n"
              "   r11: 0x000000000000c00c    r12: 0x000000000000d00d    r13: 0x000000000000e00e    r14: "
              "0x000000000000f00f \n"
              "   r15: 0x0000000000010010 rflags: 0x0000000000010246     cs: 0x0000000000000033     fs: "
              "0x0000000000000000 \n"
              "    gs: 0x0000000000000000 \n"
              "\n"
              "Binary Images:\n"
              "    0x555555554000 -     0x555555753fff +wakeloop x86_64  "
              "<3f1c9a00ab4217885e61d00dfeed123456789abc> "
              "/usr/games/wakeloop\n"
              "    0x7ffff7c00000 -     0x7ffff7dbffff  libc.so.6 x86_64  "
              "<94e5263b1a7c09d42b67805f11c3aa026e9d34f0> "
              "/usr/lib/x86_64-linux-gnu/libc.so.6\n",
              textOf(TelemetryCrashSampleReport::x86_64Report()));
}

TEST(TelemetryCrashReportTextFormatterTest, NamesOfSystemsAndCodeTypes) {
    // The first two columns are plain numbers, so a row can hold one the text has no name for,
    // such as system 9, shown as "Unknown (9)".
    struct Case {
        int operatingSystem;
        int architecture;
        std::uint64_t imageCpuType; // 0: the image has no code type
        std::uint64_t imageSubtype;
        const char* osLine;
        const char* codeTypeLine;
        const char* imageArchitecture;
    };
    // Without an image code type the architecture decides the Code Type line: 0 gives X86, 3 gives
    // PPC. A known CPU type of the image comes first: architecture 1 alone gives X86-64, but with
    // CPU type 7 the line reads X86. The subtype only refines the image's own entry, as with CPU
    // type 12, where 11 gives armv7s and 6 gives armv6.
    const Case cases[] = {
        {0, 0, 0, 0, "OS Version:      Mac OS X 7.0", "Code Type:       X86\n", " ???  <"},
        {2, 3, 0, 0, "OS Version:      Mac OS X 7.0", "Code Type:       PPC\n", " ???  <"},
        {1, 4, 0, 0, "OS Version:      iPhone OS 7.0", "Code Type:       Unknown (4)\n", " ???  <"},
        {3, 1, 7, 3, "OS Version:      Unknown (3) 7.0", "Code Type:       X86\n", " i386  <"},
        {9, 5, 0x100000C, 0, "OS Version:      Unknown (9) 7.0", "Code Type:       ARM-64\n", " arm64  <"},
        {1, 5, 0x100000C, 13, "", "Code Type:       ARM-64\n", " armv8  <"},
        {1, 5, 0x100000C, 2, "", "Code Type:       ARM-64\n", " arm64-unknown  <"},
        {1, 1, 12, 11, "", "Code Type:       ARM\n", " armv7s  <"},
        {1, 1, 12, 6, "", "Code Type:       ARM\n", " armv6  <"},
        {1, 1, 18, 0, "", "Code Type:       PPC\n", " powerpc  <"},
        // An unknown CPU type decides nothing: the architecture does.
        {1, 1, 99, 0, "", "Code Type:       X86-64\n", " ???  <"},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so the code type set for one row does not linger in the
        // next.
        CrashReportFixture f;
        f.system.operating_system =
            static_cast<Wkcrash__CrashReport__SystemInfo__OperatingSystem>(c.operatingSystem);
        f.system.architecture = static_cast<Wkcrash__Architecture>(c.architecture);
        if (c.imageCpuType) {
            f.processor.has_encoding = 1;
            f.processor.encoding = WKCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH;
            f.processor.type = c.imageCpuType;
            f.processor.subtype = c.imageSubtype;
            f.image.code_type = &f.processor;
        }
        // The ends of the fragments matter: "X86\n" does not match a line that reads X86-64, and "
        // arm64  <" does not match arm64-unknown. The system's line has no such end, because more
        // text follows the version.
        const std::string text = textOf(f.file());
        EXPECT_NE(std::string::npos, text.find(c.osLine)) << text;
        EXPECT_NE(std::string::npos, text.find(c.codeTypeLine)) << text;
        EXPECT_NE(std::string::npos, text.find(c.imageArchitecture)) << text;
    }
}

TEST(TelemetryCrashReportTextFormatterTest, SymbolsKeepTheirUnderscoreOnOtherSystems) {
    CrashReportFixture f;
    // The ARM report above, from an iPhone OS system, shows "_main" as "main"; on this system the
    // underscore belongs to the name and stays.
    f.system.operating_system = WKCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__OS_UNKNOWN;
    f.thread.frames[0]->symbol = &f.newSymbol("_start", 0x1008);
    const std::string text = textOf(f.file());
    EXPECT_NE(std::string::npos, text.find("0x00001010 _start + 8\n")) << text;

    CrashReportFixture oneCharacter;
    // The fixture's system is one whose underscores are dropped, but here nothing would be left of
    // the name, so it stays. The frame is at the symbol's very start: 0x1010 - 0x1010 = 0.
    oneCharacter.thread.frames[0]->symbol = &oneCharacter.newSymbol("_", 0x1010);
    EXPECT_NE(std::string::npos, textOf(oneCharacter.file()).find("0x00001010 _ + 0\n"));
}

// The file keeps each name as the image's symbol table has it; the text shows C++ names as C++ reads them,
// and leaves a C name alone even where it reads as a mangled type ("f" is float).
TEST(TelemetryCrashReportTextFormatterTest, CppNamesAreDemangledInTheTextOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"_ZN22TelemetryCrashReporter4dumpEv", "TelemetryCrashReporter::dump() + 8"},
        {"_ZN12_GLOBAL__N_115labCrashByAbortEv", "(anonymous namespace)::labCrashByAbort() + 8"},
        {"main", "main + 8"},
        {"f", "f + 8"},
        {"_Znot a mangled name", "_Znot a mangled name + 8"},
    };
    for (const auto& [raw, shown] : cases) {
        CrashReportFixture f;
        // On a system that drops the leading underscore, "_ZN..." would lose part of the prefix
        // that marks a mangled name, and the plain names would not be compared as they stand.
        f.system.operating_system = WKCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__OS_UNKNOWN;
        f.thread.frames[0]->symbol = &f.newSymbol(raw, 0x1008);
        const std::vector<std::uint8_t> file = f.file();
        // The frame's address is 0x1010 and the symbol starts at 0x1008, hence "+ 8" in each case.
        // The newline makes sure that nothing follows the offset.
        EXPECT_NE(std::string::npos, textOf(file).find(std::string("0x00001010 ") + shown + "\n")) << raw;
        CrashReporterError error;
        const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(file, &error);
        ASSERT_TRUE(report);
        // The decoded report still has the raw name, so the demangling is done by the formatter
        // and not by the decoder.
        EXPECT_EQ(raw, report->threads()[0].stackFrames()[0].symbolInfo()->symbolName());
    }
}

TEST(TelemetryCrashReportTextFormatterTest, ExceptionAndItsBacktrace) {
    CrashReportFixture f;
    // At first the exception has a name and a reason but no frames: the text gains the message
    // about it, but no backtrace heading.
    f.exception.name = f.text("NSRangeException");
    f.exception.reason = f.text("index 3 beyond bounds");
    f.report.exception = &f.exception;
    std::string text = textOf(f.file());
    EXPECT_NE(std::string::npos,
              text.find("Crashed Thread:  0\n\nApplication Specific Information:\n*** Terminating "
                        "app due to uncaught exception 'NSRangeException', reason: 'index 3 "
                        "beyond bounds'\n\nThread 0 Crashed:\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("Last Exception Backtrace:"));

    // Borrows the thread's first frame for the exception. The array is only pointed at, so it must
    // live until file() has packed it. The frame has no symbol, so it reads as the image's base
    // and an offset: 0x1010 - 0x1000 = 16.
    Wkcrash__CrashReport__Thread__StackFrame* frames[] = {f.thread.frames[0]};
    f.exception.n_frames = 1;
    f.exception.frames = frames;
    // With no thread marked as crashed, the heading changes from "Thread 0 Crashed:" to "Thread
    // 0:", and the backtrace stands between the message and the threads.
    f.thread.crashed = 0;
    text = textOf(f.file());
    EXPECT_NE(std::string::npos,
              text.find("\n\nLast Exception Backtrace:\n0   Wakeloop                            "
                        "0x00001010 0x1000 + 16\n\nThread 0:\n"))
        << text;
    // No thread crashed: no crashed-thread line and no register state.
    EXPECT_EQ(std::string::npos, text.find("Crashed Thread:"));
    EXPECT_EQ(std::string::npos, text.find("Thread State"));
}

TEST(TelemetryCrashReportTextFormatterTest, TextThatIsNotUtf8IsMended) {
    CrashReportFixture f;
    // The byte 0xff cannot occur in UTF-8. It alone is replaced by U+FFFD, whose UTF-8 form is ef
    // bf bd, and the characters on both sides stay. The hex escape ends before the "l", which is
    // not a hexadecimal digit.
    f.application.identifier = f.text("net.wake\xffloop");
    EXPECT_NE(std::string::npos, textOf(f.file()).find("Identifier:      net.wake\xef\xbf\xbdloop\n"));
}
