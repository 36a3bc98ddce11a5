/*
 * Renders a decoded crash report as plain text, section by section: process, system, signal,
 * exception, threads, registers and images. The code type is settled first, because its 64-bit
 * flag sets the address width in the backtraces, the register table and the image list. Backtraces
 * of threads and of the exception share one path, which finds the image around each address and
 * then names the symbol or gives an offset into the image. The functions keep no state between
 * calls and only read the report; formatReport passes the finished text through mendedText.
 */
#include "analytics/telemetry/crash/TelemetryCrashReportTextFormatter.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/PlistCodec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// Stands in for a value the report lacks. Being a C string, it can share a conditional expression
// with c_str().
constexpr const char* kMissing = "???";
// Mach CPU types. The 64-bit ones are the 32-bit numbers with 0x1000000 added: 12 becomes
// 0x100000C and 7 becomes 0x1000007.
constexpr std::uint64_t kCpuTypeArm = 12;
constexpr std::uint64_t kCpuTypeX86 = 7;
constexpr std::uint64_t kCpuTypePowerPC = 18;
constexpr std::uint64_t kCpuTypeArm64 = 0x100000C;
constexpr std::uint64_t kCpuTypeX86_64 = 0x1000007;

// The attribute has the compiler check each call's arguments against its pattern; it sits on a
// separate declaration because GCC does not accept it there on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Measures the text with a first vsnprintf that writes nothing, then writes it into a string of
// just that size, so long paths and symbol names are not cut.
std::string format(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    // The first vsnprintf uses up its argument list, so the second pass needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    // A negative length reports a formatting error; it gives an empty string, as a length of 0
    // does.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// "/usr/lib/libc.so" gives "libc.so", "/a/b/" gives "b", and a text without a slash comes back
// whole, as does an empty one.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    // The size test comes first so that back() is not called on an empty string, and it leaves one
    // slash of a path made only of slashes.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    // Without this the root would split after its only slash and give an empty name.
    if (trimmed == "/")
        return trimmed;
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Pads to a width in characters (UTF-8 sequences count once), as a column of names should line up.
std::string padRight(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes have 10 as their top two bits and are not counted: "é" is 0xC3 0xA9
    // and adds one, not two.
    for (const char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    // Longer text is returned uncut. The comparison also keeps the unsigned subtraction from
    // wrapping.
    return characters >= width ? text : text + std::string(width - characters, ' ');
}

// The simulator is reported under the name of its host system. OS_UNKNOWN and numbers outside the
// enumeration show their value, as in "Unknown (3)".
std::string operatingSystemName(std::int32_t system) {
    switch (system) {
    case TelemetryCrashReportSystemInfo::MAC_OS_X:
    case TelemetryCrashReportSystemInfo::IPHONE_SIMULATOR:
        return "Mac OS X";
    case TelemetryCrashReportSystemInfo::IPHONE_OS:
        return "iPhone OS";
    default:
        return format("Unknown (%d)", system);
    }
}

struct CodeType {
    std::string name;
    // True prints addresses and registers with 16 hexadecimal digits, false with 8.
    bool lp64;
};

// The first image with a known Mach CPU type decides; without one, the system's architecture.
CodeType codeTypeOf(const TelemetryCrashReport& report) {
    for (const TelemetryCrashReportBinaryImageInfo& image : report.images()) {
        const std::optional<TelemetryCrashReportProcessorInfo>& code = image.codeType();
        // The constants below are Mach numbers, so a type in another encoding must not be compared
        // with them.
        if (!code || code->typeEncoding() != TelemetryCrashReportProcessorInfo::kTypeEncodingMach)
            continue;
        switch (code->type()) {
        case kCpuTypeArm:
            return {"ARM", false};
        case kCpuTypeX86:
            return {"X86", false};
        case kCpuTypePowerPC:
            return {"PPC", false};
        case kCpuTypeArm64:
            return {"ARM-64", true};
        case kCpuTypeX86_64:
            return {"X86-64", true};
        default:
            // Leaves only the switch, so an image of an unlisted type passes the decision on to
            // the next image.
            break;
        }
    }
    const std::int32_t architecture = report.systemInfo().architecture();
    switch (architecture) {
    case TelemetryCrashReportSystemInfo::X86_32:
        return {"X86", false};
    case TelemetryCrashReportSystemInfo::X86_64:
        return {"X86-64", true};
    case TelemetryCrashReportSystemInfo::ARMV6:
    case TelemetryCrashReportSystemInfo::ARMV7:
        return {"ARM", false};
    case TelemetryCrashReportSystemInfo::PPC:
        return {"PPC", false};
    default:
        // An unlisted architecture keeps its number in the name and gets the wide form, whose
        // columns fit any 64-bit address.
        return {format("Unknown (%d)", architecture), true};
    }
}

// Judges one image by itself, unlike codeTypeOf, and looks at the subtype only for the two ARM
// families. An unlisted subtype still names its family: arm64 with subtype 2 gives
// "arm64-unknown".
std::string imageArchitecture(const std::optional<TelemetryCrashReportProcessorInfo>& code) {
    if (!code || code->typeEncoding() != TelemetryCrashReportProcessorInfo::kTypeEncodingMach)
        return kMissing;
    switch (code->type()) {
    case kCpuTypeArm:
        switch (code->subtype()) {
        case 6:
            return "armv6";
        case 9:
            return "armv7";
        case 11:
            return "armv7s";
        default:
            return "arm-unknown";
        }
    case kCpuTypeArm64:
        switch (code->subtype()) {
        case 0:
            return "arm64";
        case 13:
            return "armv8";
        default:
            return "arm64-unknown";
        }
    case kCpuTypeX86:
        return "i386";
    case kCpuTypeX86_64:
        return "x86_64";
    case kCpuTypePowerPC:
        return "powerpc";
    default:
        return kMissing;
    }
}

// The date as a date's default description gives it: "2026-12-13 16:03:11 +0000".
std::string dateText(const std::optional<std::int64_t>& seconds) {
    if (!seconds)
        return kMissing;
    const std::time_t time = static_cast<std::time_t>(*seconds);
    std::tm parts{};
    // gmtime_r fails when the year does not fit its field, and such a time is shown as missing. It
    // yields UTC, which is why the offset below can be fixed text.
    if (!gmtime_r(&time, &parts))
        return kMissing;
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

// Uppercase digits in groups of 4, 2, 2, 2 and 6 bytes, taken in stored order: bytes 01 02 03 04
// begin the text as "01020304-".
std::string uuidText(const std::array<std::uint8_t, 16>& uuid) {
    const std::uint8_t* b = uuid.data();
    return format("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

void appendFrames(std::string& text, const std::vector<TelemetryCrashReportStackFrameInfo>& frames,
                  const TelemetryCrashReport& report, bool lp64) {
    // Starts at 0 on each call, so every thread and the exception's backtrace number their own
    // frames.
    long index = 0;
    for (const TelemetryCrashReportStackFrameInfo& frame : frames)
        text += TelemetryCrashReportTextFormatter::formatStackFrame(frame, index++, report, lp64);
}

} // namespace

std::string TelemetryCrashReportTextFormatter::formatReport(const TelemetryCrashReport& report) const {
    return platform::PlistCodec::mendedText(stringValueForCrashReport(report, _textFormat));
}

std::string TelemetryCrashReportTextFormatter::stringValueForCrashReport(const TelemetryCrashReport& report,
                                                                         int) {
    std::string text;
    const CodeType codeType = codeTypeOf(report);
    const std::optional<TelemetryCrashReportProcessInfo>& process = report.processInfo();

    // The string made by uuidText lives until the end of the whole statement, so its c_str() is
    // still valid while format reads it; the to_string calls below rely on the same rule.
    text += format("Incident Identifier: %s\n",
                   report.uuidRef() ? uuidText(*report.uuidRef()).c_str() : kMissing);
    text += "CrashReporter Key:   TODO\n";
    // Either the machine part or its model name may be absent, and both cases end as an empty
    // optional.
    const std::optional<std::string> model =
        report.machineInfo() ? report.machineInfo()->modelName() : std::optional<std::string>();
    text += format("Hardware Model:      %s\n", model ? model->c_str() : kMissing);
    text += format("Process:         %s [%s]\n",
                   process && process->processName() ? process->processName()->c_str() : kMissing,
                   process ? std::to_string(process->processID()).c_str() : kMissing);
    text += format("Path:            %s\n",
                   process && process->processPath() ? process->processPath()->c_str() : kMissing);
    text += format("Identifier:      %s\n", report.applicationInfo().applicationIdentifier().c_str());
    text += format("Version:         %s\n", report.applicationInfo().applicationVersion().c_str());
    text += format("Code Type:       %s\n", codeType.name.c_str());
    text += format("Parent Process:  %s [%s]\n",
                   process && process->parentProcessName() ? process->parentProcessName()->c_str() : kMissing,
                   process ? std::to_string(process->parentProcessID()).c_str() : kMissing);
    text += "\n";

    const TelemetryCrashReportSystemInfo& system = report.systemInfo();
    text += format("Date/Time:       %s\n", dateText(system.timestamp()).c_str());
    text += format("OS Version:      %s %s (%s)\n", operatingSystemName(system.operatingSystem()).c_str(),
                   system.operatingSystemVersion().c_str(),
                   system.operatingSystemBuild() ? system.operatingSystemBuild()->c_str() : kMissing);
    text += "Report Version:  104\n\n";

    const TelemetryCrashReportSignalInfo& signal = report.signalInfo();
    // Both lines come from the signal: SIGSEGV with code SEGV_MAPERR and address 16 prints
    // "SIGSEGV", then "SEGV_MAPERR at 0x10".
    text += format("Exception Type:  %s\n", signal.name().c_str());
    text += format("Exception Codes: %s at 0x%llx\n", signal.code().c_str(),
                   static_cast<unsigned long long>(signal.address()));
    const auto& threads = report.threads();
    const auto firstCrashed =
        std::find_if(threads.begin(), threads.end(), [](const auto& t) { return t.crashed(); });
    // When no thread is marked as crashed the line is left out.
    if (firstCrashed != threads.end())
        text += format("Crashed Thread:  %ld\n", static_cast<long>(firstCrashed->threadNumber()));
    text += "\n";

    if (const std::optional<TelemetryCrashReportExceptionInfo>& exception = report.exceptionInfo()) {
        text += "Application Specific Information:\n";
        text += format("*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
                       exception->exceptionName().c_str(), exception->exceptionReason().c_str());
        text += "\n";
        // A missing list and an empty one are treated alike, so the heading does not appear
        // without frames under it.
        if (exception->stackFrames() && !exception->stackFrames()->empty()) {
            text += "Last Exception Backtrace:\n";
            appendFrames(text, *exception->stackFrames(), report, codeType.lp64);
            text += "\n";
        }
    }

    // Points into the report's own thread list, which outlives this call; while it stays null, no
    // register section is written.
    const TelemetryCrashReportThreadInfo* crashed = nullptr;
    for (const TelemetryCrashReportThreadInfo& thread : threads) {
        const long number = static_cast<long>(thread.threadNumber());
        text += thread.crashed() ? format("Thread %ld Crashed:\n", number) : format("Thread %ld:\n", number);
        appendFrames(text, thread.stackFrames(), report, codeType.lp64);
        text += "\n";
        if (thread.crashed())
            crashed = &thread;
    }

    if (crashed) {
        text += format("Thread %ld crashed with %s Thread State:\n",
                       static_cast<long>(crashed->threadNumber()), codeType.name.c_str());
        const std::optional<TelemetryCrashReportProcessorInfo> processor =
            report.machineInfo() ? report.machineInfo()->processorInfo() : std::nullopt;
        // The mask drops the 64-bit flag, so 0x100000C becomes 12 and both ARM widths match. The
        // machine's processor decides this, not the code type found from the images.
        const bool armNames =
            processor && processor->typeEncoding() == TelemetryCrashReportProcessorInfo::kTypeEncodingMach &&
            (processor->type() & 0xffffff) == kCpuTypeArm;
        std::size_t column = 0;
        for (const TelemetryCrashReportRegisterInfo& value : crashed->registers()) {
            const std::string name = armNames && value.registerName() == "r12" ? "ip" : value.registerName();
            // The digits are a minimum width: 0x1f prints as 0x0000001f in the narrow form, and a
            // value needing more than 8 digits is still printed in full.
            text += format(codeType.lp64 ? "%6s: 0x%016llx " : "%6s: 0x%08llx ", name.c_str(),
                           static_cast<unsigned long long>(value.registerValue()));
            if (++column == 4) {
                text += "\n";
                column = 0;
            }
        }
        // Closes a row that is not full. After 5 registers one is left over; after 4 or 8 the loop
        // has already ended the row.
        if (column != 0)
            text += "\n";
        text += "\n";
    }

    text += "Binary Images:\n";
    // Sorting pointers leaves the report's own order alone and copies no images.
    std::vector<const TelemetryCrashReportBinaryImageInfo*> images;
    for (const TelemetryCrashReportBinaryImageInfo& image : report.images())
        images.push_back(&image);
    // Images with equal base addresses keep the order they have in the report.
    std::stable_sort(images.begin(), images.end(), [](const auto* a, const auto* b) {
        return a->imageBaseAddress() < b->imageBaseAddress();
    });
    const std::optional<std::string> processPath = process ? process->processPath() : std::nullopt;
    for (const TelemetryCrashReportBinaryImageInfo* image : images) {
        const std::uint64_t base = image->imageBaseAddress();
        // The end is the last byte inside the image: base 0x1000 and size 0x200 give 0x11ff. A
        // size of 0 shows the base, since subtracting 1 would land below it.
        const std::uint64_t end = image->imageSize() == 0 ? base : base + image->imageSize() - 1;
        // An exact comparison of paths picks the image marked "+"; without a process path none is
        // marked.
        const bool mainImage = processPath && *processPath == image->imageName();
        // The widths 18 and 10 count the "0x" as well as 16 or 8 digits, and short addresses are
        // padded with spaces in front, not zeros.
        text += format(
            codeType.lp64 ? "%#18llx - %#18llx %s%s %s  <%s> %s\n" : "%#10llx - %#10llx %s%s %s  <%s> %s\n",
            static_cast<unsigned long long>(base), static_cast<unsigned long long>(end),
            mainImage ? "+" : " ", lastPathComponent(image->imageName()).c_str(),
            imageArchitecture(image->codeType()).c_str(),
            image->hasImageUUID() ? image->imageUUID().c_str() : kMissing, image->imageName().c_str());
    }
    return text;
}

// Builds one backtrace line from the frame's index, image name, address and location. The location
// is an offset from the symbol's start when the frame has a symbol, otherwise from the image's
// base.
std::string
TelemetryCrashReportTextFormatter::formatStackFrame(const TelemetryCrashReportStackFrameInfo& frame,
                                                    long frameIndex, const TelemetryCrashReport& report,
                                                    bool lp64) {
    const std::uint64_t pc = frame.instructionPointer();
    const TelemetryCrashReportBinaryImageInfo* image = report.imageForAddress(pc);
    const std::string imageName = image ? lastPathComponent(image->imageName()) : kMissing;

    std::string location;
    if (const std::optional<TelemetryCrashReportSymbolInfo>& symbol = frame.symbolInfo()) {
        // A copy, since the steps below edit it. The underscore has to go first: "__Z3foov"
        // matches the "_Z" test for C++ names only once it has become "_Z3foov".
        std::string name = symbol->symbolName();
        const std::int32_t system = report.systemInfo().operatingSystem();
        if (system == TelemetryCrashReportSystemInfo::MAC_OS_X ||
            system == TelemetryCrashReportSystemInfo::IPHONE_OS ||
            system == TelemetryCrashReportSystemInfo::IPHONE_SIMULATOR) {
            // Those systems' symbol tables put an underscore before every C name.
            if (name.size() >= 2 && name[0] == '_')
                name.erase(0, 1);
        } else {
            // The name keeps any leading underscore here, and the message is logged for each frame
            // that has a symbol.
            TelemetryUtil::log("Symbol prefix rules are unknown for this OS!");
        }
        // The file keeps the name as the image has it; a reader wants the C++ one.
        if (name.rfind("_Z", 0) == 0)
            name = TelemetryUtil::demangledTypeName(name.c_str());
        // The offset is printed signed, so an address 16 bytes before the symbol's start shows as
        // -16 and not as a huge number.
        location = format("%s + %lld", name.c_str(), static_cast<long long>(pc - symbol->startAddress()));
    } else {
        // An image at 0x4000 and an address of 0x4010 give "0x4000 + 16"; an address in no image
        // gives "0x0 + 0".
        const std::uint64_t base = image ? image->imageBaseAddress() : 0;
        location = format("0x%llx + %lld", static_cast<unsigned long long>(base),
                          static_cast<long long>(image ? pc - base : 0));
    }
    // The star takes the digit count from the argument list. padRight does the name column because
    // printf's own width counts bytes, which would shift names with non-ASCII characters.
    return format("%-4ld%s 0x%0*llx %s\n", frameIndex, padRight(imageName, 35).c_str(), lp64 ? 16 : 8,
                  static_cast<unsigned long long>(pc), location.c_str());
}
