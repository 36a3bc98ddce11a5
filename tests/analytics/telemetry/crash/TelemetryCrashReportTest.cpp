/*
 * Checks how a crash report file is decoded: which bytes are refused and with what description,
 * what survives a file cut short, and which values a decoded report hands back. Several tests
 * change the message structures of a CrashReportFixture and only then call file(), which turns
 * them into bytes for TelemetryCrashReport::initWithData. Others take a full sample report, or
 * hand an extraction step a structure directly, for states no decoded message can have. What the
 * decoder logs to stderr is compared too. One test fills the shared translation table, so it has
 * to empty it again for the tests that follow.
 */
#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include "CrashReportFixture.h"

#include "platform/core/Localization.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the characters by the string's own length rather than up to a zero byte, so binary file
// content can be written as a string.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The decoder's description of why the file is no report, or "" when it is one.
std::string rejection(const Bytes& file) {
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(file, &error);
    if (report)
        return "";
    // Each refusal carries the same code and domain, so only the description tells the cases
    // apart. A mismatch here does not stop the test: the caller still gets the description to
    // compare.
    EXPECT_EQ(CrashReporterError::InvalidCrashReport, error.code());
    EXPECT_STREQ("CrashReporterErrorDomain", error.domain());
    return error.description();
}

} // namespace

// Each file is broken in one way, so its description shows which check refused it. Eight good
// header bytes alone count as truncated, while nine bytes get as far as the message.
TEST(TelemetryCrashReportTest, FilesThatAreNoReport) {
    CrashReportFixture valid;
    // The header is seven letters of magic and a version byte: index 6 is the final 'h', index 7
    // the version. Each variant changes a file of its own.
    Bytes badMagic = valid.file();
    badMagic[6] = 'X';
    Bytes version2 = valid.file();
    version2[7] = 2;
    // Each 0xff has the high bit that says a varint goes on, so the first field's tag never ends
    // and the bytes run out at 8 + 3 = 11.
    Bytes garbage = bytesOf(std::string("wkcrash\x01", 8) + "\xff\xff\xff");

    CrashReportFixture noThreads;
    // A repeated part may be empty in a protobuf message, so this one still unpacks. The refusal
    // comes from a later check, with a description of its own.
    noThreads.report.n_threads = 0;
    CrashReportFixture noImages;
    noImages.report.n_binary_images = 0;
    CrashReportFixture shortUUID;
    shortUUID.info.has_uuid = 1;
    // One byte short of the sixteen a report UUID must have.
    shortUUID.info.uuid = shortUUID.bytes(Bytes(15, 0xab));
    shortUUID.report.report_info = &shortUUID.info;
    // A required part missing from the file (packed as an empty part): the message itself does not unpack.
    CrashReportFixture noSignal;
    noSignal.report.signal = nullptr;

    // A message that does not unpack has one description; the log says where the bytes went wrong.
    const std::string unknown = "An unknown error occured decoding the crash report";
    struct Case {
        const char* what;
        Bytes file;
        std::string description;
        std::string logged = "";
    };
    // In the byte 0x0f the low three bits give wire type 7, which protobuf does not define, and
    // 0x0f >> 3 = 1 gives the field number, which the log names system_info. For the missing
    // signal the log gives the size of the whole file, since the lack is certain only once all of
    // it is read.
    const Case cases[] = {
        {"empty", {}, "Could not decode truncated crash log"},
        {"header only", bytesOf(std::string("wkcrash\x01", 8)), "Could not decode truncated crash log"},
        {"bad magic", badMagic, "Could not decode invalid crash log header"},
        {"version 2", version2, "Could not decode unsupported crash report version: 2"},
        {"not a message", garbage, unknown, "crash report: cut at byte 11, inside the report"},
        {"no wire type of the format", bytesOf(std::string("wkcrash\x01\x0f", 9)), unknown,
         "crash report: damaged at byte 9, inside system_info"},
        {"no signal", noSignal.file(), unknown,
         "crash report: " + std::to_string(noSignal.file().size()) +
             " bytes without its required signal.name"},
        {"no threads", noThreads.file(), "Crash report is missing thread state information"},
        {"no images", noImages.file(), "Crash report is missing binary image information"},
        {"15-byte report UUID", shortUUID.file(), "Report UUID value is not a standard 16 bytes"},
    };
    for (const Case& c : cases) {
        // The capture encloses a single decode, so a line logged for one case can neither satisfy
        // nor spoil the next.
        testing::internal::CaptureStderr();
        const std::string description = rejection(c.file);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.description, description) << c.what;
        // A case that names no log line must log nothing at all. For the others the added newline
        // makes the expected words end their line, so a longer message does not pass.
        if (c.logged.empty())
            EXPECT_EQ("", log) << c.what;
        else
            EXPECT_NE(std::string::npos, log.find(c.logged + "\n")) << c.what << ": " << log;
    }
}

TEST(TelemetryCrashReportTest, EveryCutOfAReportFailsOrLosesOnlyWholeOptionalParts) {
    // As the writer's size limit leaves a file. Each part is length-delimited, so a cut inside one fails the
    // whole file; only a cut between the message's top-level parts can leave a report, which then lacks
    // nothing but whole optional parts at the end (process, machine, report information).
    // A cut that fails says in the log where the report ends: inside a part, or before a part it must have.
    const Bytes whole = TelemetryCrashSampleReport::x86_64Report();
    // The uncut sample has to decode first, or the failures of its cuts would prove nothing.
    ASSERT_EQ("", rejection(whole));
    int decoded = 0;
    // Starts one byte past the header, since anything shorter is refused as truncated with another
    // description, and stops one byte short of the whole file.
    for (std::size_t length = TelemetryCrashReport::kHeaderSize + 1; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        testing::internal::CaptureStderr();
        CrashReporterError error;
        const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(cut, &error);
        const std::string log = testing::internal::GetCapturedStderr();
        if (!report) {
            EXPECT_EQ(CrashReporterError::InvalidCrashReport, error.code());
            EXPECT_EQ("An unknown error occured decoding the crash report", error.description());
            EXPECT_TRUE(log.find("crash report: cut at byte " + std::to_string(length) + ", inside ") !=
                            std::string::npos ||
                        log.find("crash report: " + std::to_string(length) +
                                 " bytes without its required ") != std::string::npos)
                << log;
            continue;
        }
        ++decoded;
        // The UUID belongs to the report information, the last part of the file, so every cut that
        // still decodes has lost it. Threads, frames, registers and images come earlier and must
        // be complete.
        EXPECT_FALSE(report->uuidRef()) << length;
        EXPECT_EQ(2u, report->threads().size()) << length;
        EXPECT_EQ(4u, report->threads()[0].stackFrames().size()) << length;
        EXPECT_EQ(21u, report->threads()[0].registers().size()) << length;
        EXPECT_EQ(2u, report->images().size()) << length;
    }
    // Process, machine and report information follow the signal in that order, so a cut just
    // before each of them decodes, which makes three. The end of the last one is the whole file,
    // which the loop leaves out.
    EXPECT_EQ(3, decoded) << "the cuts after the signal, the process and the machine information";
}

TEST(TelemetryCrashReportTest, ReportUUIDAndMachCodes) {
    CrashReportFixture plain;
    CrashReporterError error;
    RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(plain.file(), &error);
    ASSERT_TRUE(report) << error.description();
    EXPECT_FALSE(report->uuidRef());
    EXPECT_FALSE(report->machExceptionInfo());

    CrashReportFixture withUUID;
    withUUID.info.has_uuid = 1;
    // Byte i holds the value i, so finding 15 at index 15 shows that the last of the sixteen bytes
    // came through.
    withUUID.info.uuid = withUUID.bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    withUUID.report.report_info = &withUUID.info;
    report = TelemetryCrashReport::initWithData(withUUID.file());
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->uuidRef());
    EXPECT_EQ(15, (*report->uuidRef())[15]);

    // Both sides of the limit: 255 codes decode and all come back, 256 are refused.
    for (const std::size_t count : {std::size_t{255}, std::size_t{256}}) {
        CrashReportFixture mach;
        std::vector<std::uint64_t> codes(count, 7);
        mach.mach.type = 1;
        mach.mach.n_codes = codes.size();
        // The structure only points at the vector's storage, so codes has to stay alive and
        // unchanged until file() has packed it.
        mach.mach.codes = codes.data();
        mach.signal.mach_exception = &mach.mach;
        if (count == 255) {
            report = TelemetryCrashReport::initWithData(mach.file());
            ASSERT_TRUE(report);
            EXPECT_EQ(255u, report->machExceptionInfo()->codes().size());
        } else {
            EXPECT_EQ("Crash report includes too many Mach Exception codes", rejection(mach.file()));
        }
    }
}

TEST(TelemetryCrashReportTest, PartsOfAWholeReport) {
    const RefPtr<TelemetryCrashReport> report =
        TelemetryCrashReport::initWithData(TelemetryCrashSampleReport::x86_64Report());
    ASSERT_TRUE(report);
    EXPECT_EQ(TelemetryCrashReportSystemInfo::OS_UNKNOWN, report->systemInfo().operatingSystem());
    EXPECT_EQ(TelemetryCrashReportSystemInfo::X86_64, report->systemInfo().architecture());
    // Seconds since 1970: this value is 2025-12-13 16:00:00 UTC.
    EXPECT_EQ(1765641600, report->systemInfo().timestamp());
    // Ends the test when either part is absent, because the next lines follow the pointers to
    // them.
    ASSERT_TRUE(report->hasMachineInfo() && report->hasProcessInfo());
    EXPECT_EQ(0x1000007u, report->machineInfo()->processorInfo()->type());
    EXPECT_EQ("/usr/games/wakeloop", report->processInfo()->processPath());
    EXPECT_FALSE(report->hasExceptionInfo());
    ASSERT_EQ(2u, report->threads().size());
    EXPECT_TRUE(report->threads()[0].crashed());
    EXPECT_EQ("Boat::applyThrust", report->threads()[0].stackFrames()[0].symbolInfo()->symbolName());
    EXPECT_EQ(0u, report->threads()[0].stackFrames()[0].symbolInfo()->endAddress());
    EXPECT_EQ("rbp", report->threads()[0].registers()[1].registerName());
    ASSERT_EQ(2u, report->images().size());
    // Each byte becomes two hexadecimal digits, so 20 bytes give 40 characters. Unlike the
    // report's own UUID, an image's identifier need not have 16 bytes.
    EXPECT_EQ(40u, report->images()[0].imageUUID().size()) << "a 20-byte build-id";
}

TEST(TelemetryCrashReportTest, ImagesByAddressAndTheirIdentifiers) {
    CrashReportFixture fixture;
    fixture.image.has_uuid = 1;
    fixture.image.uuid = fixture.bytes({0x00, 0xab});
    // Begins at 0x2000, exactly where the fixture's own image ends, so the two ranges touch
    // without a gap. It is given no identifier.
    fixture.newImage(0x2000, 0x100, "/lib/second");
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(fixture.file());
    ASSERT_TRUE(report);
    EXPECT_EQ("00ab", report->images()[0].imageUUID());
    EXPECT_TRUE(report->images()[0].hasImageUUID());
    EXPECT_FALSE(report->images()[1].hasImageUUID());

    EXPECT_EQ(nullptr, report->imageForAddress(0xfff));
    EXPECT_EQ(&report->images()[0], report->imageForAddress(0x1000));
    EXPECT_EQ(&report->images()[0], report->imageForAddress(0x1fff));
    // base + size lies past the first image: the half-open range hands it to the next one.
    EXPECT_EQ(&report->images()[1], report->imageForAddress(0x2000));
    // 0x2000 + 0x100 = 0x2100 is the first address past the second image, so no image holds it.
    EXPECT_EQ(nullptr, report->imageForAddress(0x2100));
}

TEST(TelemetryCrashReportTest, EachMissingPartOrFieldHasItsText) {
    // Parts the schema requires cannot be missing from a message the decoder unpacked; each extraction step
    // still names what it lacks when handed such a part.
    CrashReportFixture f;
    CrashReporterError error;
    // Used as description(run()): the step runs while the argument is evaluated, and error is read
    // only afterwards. A step that succeeds gives "accepted", which matches none of the texts.
    auto description = [&error](bool failed) {
        return failed ? error.description() : std::string("accepted");
    };
    // These copies are shallow: their strings and arrays are still those of f, which must outlive
    // them. Clearing a pointer in a copy leaves f whole for the others.
    Wkcrash__CrashReport__SystemInfo noVersion = f.system;
    noVersion.os_version = nullptr;
    Wkcrash__CrashReport__ApplicationInfo noIdentifier = f.application, noVersionApp = f.application;
    noIdentifier.identifier = nullptr;
    noVersionApp.version = nullptr;
    Wkcrash__CrashReport__Signal noName = f.signal, noCode = f.signal;
    noName.name = nullptr;
    noCode.code = nullptr;
    Wkcrash__CrashReport__Thread__RegisterValue unnamed = WKCRASH__CRASH_REPORT__THREAD__REGISTER_VALUE__INIT;
    // A repeated message field is an array of pointers, so this one pointer serves as an array of
    // length 1.
    Wkcrash__CrashReport__Thread__RegisterValue* unnamedPointer = &unnamed;
    Wkcrash__CrashReport__Thread unnamedRegister = f.thread;
    unnamedRegister.n_registers = 1;
    unnamedRegister.registers = &unnamedPointer;
    Wkcrash__CrashReport__BinaryImage noImageName = f.image;
    noImageName.name = nullptr;
    Wkcrash__CrashReport__Exception noReason = WKCRASH__CRASH_REPORT__EXCEPTION__INIT;
    // With the name filled in, the reason is what the exception lacks.
    noReason.name = f.text("NSRangeException");

    using T = TelemetryCrashReport;
    // The lambdas capture by reference and run only in the loop below, so the structures above
    // must stay as they are until then.
    const std::pair<std::function<bool()>, std::string> cases[] = {
        {[&] { return !T::extractSystemInfo(nullptr, &error); },
         "Crash report is missing System Information section"},
        {[&] { return !T::extractSystemInfo(&noVersion, &error); },
         "Crash report is missing System Information OS version field"},
        {[&] { return !T::extractMachineInfo(nullptr, &error); },
         "Crash report is missing Machine Information section"},
        {[&] { return !T::extractProcessorInfo(nullptr, &error); },
         "Crash report is missing processor info section"},
        {[&] { return !T::extractApplicationInfo(nullptr, &error); },
         "Crash report is missing Application Information section"},
        {[&] { return !T::extractApplicationInfo(&noIdentifier, &error); },
         "Crash report is missing Application Information app identifier field"},
        {[&] { return !T::extractApplicationInfo(&noVersionApp, &error); },
         "Crash report is missing Application Information app version field"},
        {[&] { return !T::extractProcessInfo(nullptr, &error); },
         "Crash report is missing Process Information section"},
        {[&] { return !T::extractSignalInfo(nullptr, &error); },
         "Crash report is missing Signal Information section"},
        {[&] { return !T::extractSignalInfo(&noName, &error); }, "Crash report is missing signal name field"},
        {[&] { return !T::extractSignalInfo(&noCode, &error); }, "Crash report is missing signal code field"},
        {[&] { return !T::extractStackFrameInfo(nullptr, &error); },
         "Crash report is missing stack frame information"},
        {[&] { return !T::extractSymbolInfo(nullptr, &error); },
         "Crash report is missing symbol information"},
        {[&] { return !T::extractThreadInfo(&unnamedRegister, &error); },
         "Missing register name in register value"},
        {[&] { return !T::extractImageInfo(&noImageName, &error); }, "Missing image name in image record"},
        {[&] { return !T::extractExceptionInfo(&noReason, &error); },
         "Crash report is missing exception reason field"},
    };
    for (const auto& [run, text] : cases) {
        // Starts each step from a fresh error, so a description left by the step before cannot
        // pass for this one's.
        error = CrashReporterError();
        EXPECT_EQ(text, description(run()));
        EXPECT_EQ(CrashReporterError::InvalidCrashReport, error.code()) << text;
    }
}

TEST(TelemetryCrashReportTest, DescriptionsAreTranslatedExceptTheThreeThatStand) {
    platform::Localization& texts = platform::Localization::shared();
    // The keys are the untranslated texts. The version's key still has its %d, so the text is
    // looked up before the number goes in: "Version %d unbekannt" becomes "Version 3 unbekannt".
    // The image name has an entry too, so that a lookup of that text would show.
    texts.setTable(std::string(platform::Localization::kDefaultTable),
                   {{"Could not decode truncated crash log", "Protokoll abgeschnitten"},
                    {"Could not decode unsupported crash report version: %d", "Version %d unbekannt"},
                    {"Missing image name in image record", "Bildname fehlt"}});
    CrashReportFixture unnamedImage;
    Bytes version3 = unnamedImage.file();
    version3[7] = 3;
    unnamedImage.image.name = nullptr;
    CrashReporterError error;
    const bool unnamedFailed = !TelemetryCrashReport::extractImageInfo(&unnamedImage.image, &error);
    const std::string unnamed = error.description();
    // Four zero bytes are shorter than the header and lack its magic as well; the length is
    // checked first, so they count as truncated.
    const std::string truncated = rejection(Bytes(4, 0));
    const std::string version = rejection(version3);
    // The table is shared by the whole process. It is emptied once the three descriptions are held
    // in strings, so later tests get the untranslated texts again.
    texts.setTable(std::string(platform::Localization::kDefaultTable), {});

    EXPECT_EQ("Protokoll abgeschnitten", truncated);
    EXPECT_EQ("Version 3 unbekannt", version);
    EXPECT_TRUE(unnamedFailed);
    EXPECT_EQ("Missing image name in image record", unnamed);
}
