/*
 * Turns the bytes of a crash report file into a report object. decodeCrashData checks the header
 * and unpacks the protobuf message behind it; initWithData then passes the message's sections
 * through the extract functions, which hand back an empty optional and fill the caller's error at
 * the first problem, so one bad part refuses the whole report. WireCheck runs only after unpacking
 * has failed, and its findings go to the log alone. The finished report takes ownership of the
 * unpacked message, and imageForAddress searches the images gathered on the way.
 */
#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three texts that are used as they stand; every other one is a localisation key.
constexpr const char* kBadReportUUID = "Report UUID value is not a standard 16 bytes";
constexpr const char* kMissingRegisterName = "Missing register name in register value";
constexpr const char* kMissingImageName = "Missing image name in image record";

// A caller that does not want the description may pass null. The error is written only on failure,
// so after a success it still holds whatever the caller had in it.
void setError(CrashReporterError* error, CrashReporterError value) {
    if (error)
        *error = std::move(value);
}

// Fails an extraction with a localised description.
template <typename T = bool>
std::optional<T> invalid(CrashReporterError* error, const char* key) {
    // The empty optional converts to the caller's own return type, which is why T is named there.
    // Callers that return a null pointer instead leave T at bool and use the call just to fill the
    // error.
    setError(error, CrashReporterError::localized(CrashReporterError::InvalidCrashReport, key));
    return std::nullopt;
}

template <typename T = bool>
std::optional<T> invalidVerbatim(CrashReporterError* error, const char* text) {
    setError(error, CrashReporterError::verbatim(CrashReporterError::InvalidCrashReport, text));
    return std::nullopt;
}

// An enumeration's number as the file had it. The runtime stores any number it reads into the field, and
// reading a number outside the enumeration through the field's own type is undefined.
template <typename Enum>
std::int32_t enumNumber(const Enum& field) {
    // The memcpy below copies exactly four bytes, so an enumeration of another size has to stop
    // the build rather than give a partial number.
    static_assert(sizeof(Enum) == sizeof(std::int32_t));
    std::int32_t number = 0;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

// A localised text with its placeholders ("%d", then "%s") filled in order.
std::string filled(const char* key, std::size_t number, const std::string& where) {
    std::string text = platform::Localization::localized(key);
    for (const auto& [placeholder, value] :
         {std::pair<const char*, std::string>{"%d", std::to_string(number)},
          std::pair<const char*, std::string>{"%s", where}}) {
        // Only the first occurrence of each placeholder is replaced, and a text without it stays
        // as it is. The number goes in before the string, so a "%d" inside the string value is
        // never taken for a placeholder.
        const std::size_t at = text.find(placeholder);
        if (at != std::string::npos)
            text.replace(at, 2, value);
    }
    return text;
}

// Why a message does not unpack, as far as its wire format and schema tell: the part the bytes end inside
// (a cut report), a part whose bytes are no field, or the first required field a part lacks.
class WireCheck {
public:
    enum class Problem { None, Cut, Damaged, Missing };

    // Walks the message in file[begin, end) of the descriptor's type, `path` naming it ("" for the report
    // itself). A message whose bytes were `cut` short ends in a cut inside its last part.
    Problem check(const ProtobufCMessageDescriptor& descriptor, std::span<const std::uint8_t> file,
                  std::size_t begin, std::size_t end, const std::string& path, bool cut = false,
                  int depth = 0) {
        // Nested messages below this depth are not entered but stepped over by their length, which
        // bounds the recursion whatever the bytes say.
        constexpr int kMaxDepth = 16;
        // Counts how often each schema field occurs in this message. The counts serve twice: as
        // the index shown for repeated fields and, at the end, to find required fields that never
        // came.
        std::vector<std::size_t> seen(descriptor.n_fields, 0);
        std::size_t at = begin;
        while (at < end) {
            std::uint64_t tag = 0;
            // The position tells the two failures apart: bytes that ran out leave it at the end,
            // while a number that goes on for too long stops before it.
            if (!varint(file, end, at, &tag))
                return fail(at >= end ? Problem::Cut : Problem::Damaged, at, path);
            // A tag holds the field number above its low three bits, which give the wire type:
            // 0x12 is field 2 with wire type 2. Numbers beyond 32 bits are kept from the lookup,
            // because the cast would shorten them to the number of some other field.
            const ProtobufCFieldDescriptor* field =
                tag >> 3 <= UINT32_MAX
                    ? protobuf_c_message_descriptor_get_field(&descriptor, static_cast<unsigned>(tag >> 3))
                    : nullptr;
            std::string name = field ? field->name : "field " + std::to_string(tag >> 3);
            if (field) {
                // The lookup returns a pointer into the descriptor's own field array, so the
                // difference is the field's index there and fits the seen table.
                const std::size_t index = static_cast<std::size_t>(field - descriptor.fields);
                // Appended piece by piece: GCC 12 takes "[" + a temporary string for an overlapping copy.
                if (field->label == PROTOBUF_C_LABEL_REPEATED)
                    name.append("[").append(std::to_string(seen[index])).append("]");
                // Raised after the name was built, so the first element of a repeated field shows
                // as [0].
                ++seen[index];
            }
            const std::string inside = path.empty() ? name : path + "." + name;
            std::uint64_t length = 0;
            switch (tag & 7) {
            case 0:
                // For wire type 0 this number is the field's value and not a size. Reading it has
                // already moved past the field, hence the continue that skips the length handling
                // below.
                if (!varint(file, end, at, &length))
                    return fail(at >= end ? Problem::Cut : Problem::Damaged, at, inside);
                continue;
            case 1:
                length = 8;
                break;
            case 5:
                length = 4;
                break;
            case 2:
                // Wire type 2 puts its byte count in front of the content; after this, the
                // position is at the first content byte.
                if (!varint(file, end, at, &length))
                    return fail(at >= end ? Problem::Cut : Problem::Damaged, at, inside);
                break;
            default:
                // The remaining wire types have no length this walk could step over, so nothing
                // after this point could be located.
                return fail(Problem::Damaged, at, inside);
            }
            // Compared with the bytes that remain, because adding a huge 64-bit length to the
            // position could wrap round. At position 100 with the end at 120, a length of 50
            // counts as cut and the part is taken to end at 120.
            const bool partCut = length > end - at;
            const std::size_t partEnd = partCut ? end : at + static_cast<std::size_t>(length);
            // Only fields the schema knows as messages are entered; strings, byte fields and
            // unknown fields are stepped over whole. The walk goes in before the cut is reported,
            // so that the innermost part the bytes end in gets named.
            if (field && field->type == PROTOBUF_C_TYPE_MESSAGE && (tag & 7) == 2 && depth < kMaxDepth) {
                const Problem inner =
                    check(*static_cast<const ProtobufCMessageDescriptor*>(field->descriptor), file, at,
                          partEnd, inside, partCut, depth + 1);
                // Passed up unchanged, since the inner call has already stored the offset and the
                // full path.
                if (inner != Problem::None)
                    return inner;
            }
            // Reached with a cut part when it was not entered: a string, a byte block, a
            // fixed-size number, an unknown field or a message below the depth limit.
            if (partCut)
                return fail(Problem::Cut, end, inside);
            at = partEnd;
        }
        // Must come before the search for required fields: in a shortened message a lacking field
        // may simply have been in the bytes that are gone, so the cut is the real cause.
        if (cut)
            return fail(Problem::Cut, end, path);
        // Whether a required field is lacking is known only once the whole message has been read.
        // The first one in descriptor order is reported.
        for (unsigned i = 0; i < descriptor.n_fields; ++i) {
            if (descriptor.fields[i].label == PROTOBUF_C_LABEL_REQUIRED && seen[i] == 0)
                return fail(Problem::Missing, end,
                            path.empty() ? descriptor.fields[i].name
                                         : path + "." + descriptor.fields[i].name);
        }
        return Problem::None;
    }

    // This and the path are set by fail() alone, so they mean something only after check() has
    // returned a problem.
    std::size_t offset() const { return _offset; }
    const std::string& where() const { return _where; }

private:
    // Reads a base-128 number, lowest seven bits first, and moves the position past the bytes it
    // used. The bytes AC 02 give 0x2C + (2 << 7) = 300.
    static bool varint(std::span<const std::uint8_t> file, std::size_t end, std::size_t& at,
                       std::uint64_t* value) {
        *value = 0;
        // Shifts 0 to 63 allow ten bytes, as many as a 64-bit value can take. If the tenth still
        // has its high bit set, the loop runs out and the number is refused.
        for (unsigned shift = 0; shift < 64; shift += 7) {
            if (at >= end)
                return false;
            const std::uint8_t byte = file[at++];
            *value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    Problem fail(Problem problem, std::size_t offset, const std::string& where) {
        _offset = offset;
        _where = where.empty() ? "the report" : where;
        return problem;
    }

    std::size_t _offset = 0;
    std::string _where;
};

// Keeps an absent string apart from an empty one: null gives no value, while "" gives a present,
// empty text.
std::optional<std::string> optionalText(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// Shared by threads and exceptions. The first frame that fails discards the ones before it, with
// the error already set by extractStackFrameInfo; a count of 0 gives an empty list and no failure.
std::optional<std::vector<TelemetryCrashReportStackFrameInfo>>
extractFrames(Wkcrash__CrashReport__Thread__StackFrame* const* frames, std::size_t count,
              CrashReporterError* error) {
    std::vector<TelemetryCrashReportStackFrameInfo> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<TelemetryCrashReportStackFrameInfo> frame =
            TelemetryCrashReport::extractStackFrameInfo(frames[i], error);
        if (!frame)
            return std::nullopt;
        result.push_back(std::move(*frame));
    }
    return result;
}

} // namespace

// The null allocator has to match the one given to the unpack call in decodeCrashData, so that
// memory goes back to where it came from.
void TelemetryCrashReport::MessageDeleter::operator()(Wkcrash__CrashReport* message) const {
    wkcrash__crash_report__free_unpacked(message, nullptr);
}

// Returns null with the error set when any step fails. The checks run from cheap to costly: size,
// magic bytes, version, then the unpacking itself.
TelemetryCrashReport::Message TelemetryCrashReport::decodeCrashData(std::span<const std::uint8_t> data,
                                                                    CrashReporterError* error) {
    // Has to be first, as the magic comparison, the version byte and the size subtraction below
    // rely on the header being there. A header with nothing after it is refused as well.
    if (data.size() <= kHeaderSize) {
        invalid(error, "Could not decode truncated crash log");
        return nullptr;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), data.begin())) {
        invalid(error, "Could not decode invalid crash log header");
        return nullptr;
    }
    if (data[kMagic.size()] != kVersion) {
        // The text is already localised and filled in, so it is passed on verbatim instead of
        // being looked up as a key. A refused version byte of 9 takes the place of "%d" as 9.
        setError(error,
                 CrashReporterError::verbatim(CrashReporterError::InvalidCrashReport,
                                              filled("Could not decode unsupported crash report version: %d",
                                                     data[kMagic.size()], "")));
        return nullptr;
    }
    Message message(
        wkcrash__crash_report__unpack(nullptr, data.size() - kHeaderSize, data.data() + kHeaderSize));
    if (message)
        return message;
    // The error says only that the message does not unpack; the log says where, as closely as the bytes
    // allow: a report cut short (the writer's limit, a full disk, a crash while it was written) ends inside
    // one of its parts, or before a part it must have.
    WireCheck check;
    // The walk gets the whole file and starts behind the header, so the logged offsets count from
    // the first byte of the file and not from the start of the message.
    switch (check.check(wkcrash__crash_report__descriptor, data, kHeaderSize, data.size(), "")) {
    case WireCheck::Problem::Cut:
        platform::Log::warning("crash report: cut at byte %zu, inside %s", check.offset(),
                               check.where().c_str());
        break;
    case WireCheck::Problem::Damaged:
        platform::Log::warning("crash report: damaged at byte %zu, inside %s", check.offset(),
                               check.where().c_str());
        break;
    case WireCheck::Problem::Missing:
        platform::Log::warning("crash report: %zu bytes without its required %s", data.size(),
                               check.where().c_str());
        break;
    // Unpacking can refuse a message this walk accepts, for example a known field with an
    // unexpected wire type, which the walk does not compare with the schema. Nothing is logged
    // then, but the caller still gets the error below.
    case WireCheck::Problem::None:
        break;
    }
    invalid(error, "An unknown error occured decoding the crash report");
    return message;
}

// Builds the report section by section and returns null at the first failure, leaving that
// failure's description in error; the half-filled report is dropped with its last reference.
// System, application and signal information, at least one thread and at least one binary image
// are mandatory. The other sections may be absent.
RefPtr<TelemetryCrashReport> TelemetryCrashReport::initWithData(std::span<const std::uint8_t> data,
                                                                CrashReporterError* error) {
    Message message = decodeCrashData(data, error);
    if (!message)
        return nullptr;
    auto report = RefPtr<TelemetryCrashReport>::make();

    if (const Wkcrash__CrashReport__ReportInfo* info = message->report_info; info && info->has_uuid) {
        // A report without a UUID is accepted, but one that is present must have exactly the 16
        // bytes copied below.
        if (info->uuid.len != 16) {
            invalidVerbatim(error, kBadReportUUID);
            return nullptr;
        }
        report->_uuid.emplace();
        std::copy_n(info->uuid.data, 16, report->_uuid->begin());
    }

    if (!(report->_systemInfo = extractSystemInfo(message->system_info, error)))
        return nullptr;
    // The test for presence comes first so that an absent section leaves the member empty without
    // an error, while a section that is present but malformed fails the report. The process, Mach
    // exception and exception sections follow the same pattern.
    if (message->machine_info && !(report->_machineInfo = extractMachineInfo(message->machine_info, error)))
        return nullptr;
    if (!(report->_applicationInfo = extractApplicationInfo(message->application_info, error)))
        return nullptr;
    if (message->process_info && !(report->_processInfo = extractProcessInfo(message->process_info, error)))
        return nullptr;
    if (!(report->_signalInfo = extractSignalInfo(message->signal, error)))
        return nullptr;
    // The signal can be followed without a null check because extractSignalInfo above has already
    // refused a missing one.
    if (message->signal->mach_exception &&
        !(report->_machExceptionInfo = extractMachExceptionInfo(message->signal->mach_exception, error)))
        return nullptr;

    if (message->n_threads == 0) {
        invalid(error, "Crash report is missing thread state information");
        return nullptr;
    }
    report->_threads.reserve(message->n_threads);
    for (std::size_t i = 0; i < message->n_threads; ++i) {
        std::optional<TelemetryCrashReportThreadInfo> thread = extractThreadInfo(message->threads[i], error);
        if (!thread)
            return nullptr;
        report->_threads.push_back(std::move(*thread));
    }

    if (message->n_binary_images == 0) {
        invalid(error, "Crash report is missing binary image information");
        return nullptr;
    }
    report->_images.reserve(message->n_binary_images);
    for (std::size_t i = 0; i < message->n_binary_images; ++i) {
        std::optional<TelemetryCrashReportBinaryImageInfo> image =
            extractImageInfo(message->binary_images[i], error);
        if (!image)
            return nullptr;
        report->_images.push_back(std::move(*image));
    }

    if (message->exception && !(report->_exceptionInfo = extractExceptionInfo(message->exception, error)))
        return nullptr;

    // Done last, since every step above still reads from the message; on an early return it is
    // freed by its deleter instead. The UUID spans made in extractImageInfo point into this
    // memory, so it has to live on with the report.
    report->_decoder = std::move(message);
    return report;
}

std::optional<TelemetryCrashReportSystemInfo>
TelemetryCrashReport::extractSystemInfo(const Wkcrash__CrashReport__SystemInfo* systemInfo,
                                        CrashReporterError* error) {
    if (!systemInfo)
        return invalid<TelemetryCrashReportSystemInfo>(error,
                                                       "Crash report is missing System Information section");
    if (!systemInfo->os_version)
        return invalid<TelemetryCrashReportSystemInfo>(
            error, "Crash report is missing System Information OS version field");
    // A timestamp of 0 counts as not recorded and is passed on as no value.
    const std::optional<std::int64_t> timestamp =
        systemInfo->timestamp != 0 ? std::optional<std::int64_t>(systemInfo->timestamp) : std::nullopt;
    return TelemetryCrashReportSystemInfo(enumNumber(systemInfo->operating_system), systemInfo->os_version,
                                          optionalText(systemInfo->os_build),
                                          enumNumber(systemInfo->architecture), timestamp);
}

std::optional<TelemetryCrashReportMachineInfo>
TelemetryCrashReport::extractMachineInfo(const Wkcrash__CrashReport__MachineInfo* machineInfo,
                                         CrashReporterError* error) {
    if (!machineInfo)
        return invalid<TelemetryCrashReportMachineInfo>(
            error, "Crash report is missing Machine Information section");
    std::optional<TelemetryCrashReportProcessorInfo> processor;
    // The processor is optional inside the machine section, but a present one that fails to
    // extract fails the section. Its error is already set, so none is added here.
    if (machineInfo->processor && !(processor = extractProcessorInfo(machineInfo->processor, error)))
        return std::nullopt;
    return TelemetryCrashReportMachineInfo(optionalText(machineInfo->model), processor,
                                           machineInfo->processor_count,
                                           machineInfo->logical_processor_count);
}

std::optional<TelemetryCrashReportProcessorInfo>
TelemetryCrashReport::extractProcessorInfo(const Wkcrash__CrashReport__Processor* processor,
                                           CrashReporterError* error) {
    if (!processor)
        return invalid<TelemetryCrashReportProcessorInfo>(error,
                                                          "Crash report is missing processor info section");
    // The encoding is read as a signed number and then made unsigned, so -1 in the file becomes
    // 4294967295.
    return TelemetryCrashReportProcessorInfo(static_cast<std::uint32_t>(enumNumber(processor->encoding)),
                                             processor->type, processor->subtype);
}

std::optional<TelemetryCrashReportApplicationInfo>
TelemetryCrashReport::extractApplicationInfo(const Wkcrash__CrashReport__ApplicationInfo* applicationInfo,
                                             CrashReporterError* error) {
    using Info = TelemetryCrashReportApplicationInfo;
    if (!applicationInfo)
        return invalid<Info>(error, "Crash report is missing Application Information section");
    if (!applicationInfo->identifier)
        return invalid<Info>(error, "Crash report is missing Application Information app identifier field");
    if (!applicationInfo->version)
        return invalid<Info>(error, "Crash report is missing Application Information app version field");
    return Info(applicationInfo->identifier, applicationInfo->version);
}

std::optional<TelemetryCrashReportProcessInfo>
TelemetryCrashReport::extractProcessInfo(const Wkcrash__CrashReport__ProcessInfo* processInfo,
                                         CrashReporterError* error) {
    if (!processInfo)
        return invalid<TelemetryCrashReportProcessInfo>(
            error, "Crash report is missing Process Information section");
    // Presence is decided by the field's own flag here, so a recorded start time of 0 is kept,
    // unlike the 0 timestamp in extractSystemInfo.
    const std::optional<std::int64_t> startTime =
        processInfo->has_start_time
            ? std::optional<std::int64_t>(static_cast<std::int64_t>(processInfo->start_time))
            : std::nullopt;
    return TelemetryCrashReportProcessInfo(optionalText(processInfo->process_name), processInfo->process_id,
                                           optionalText(processInfo->process_path), startTime,
                                           optionalText(processInfo->parent_process_name),
                                           processInfo->parent_process_id, processInfo->native != 0);
}

std::optional<TelemetryCrashReportSignalInfo>
TelemetryCrashReport::extractSignalInfo(const Wkcrash__CrashReport__Signal* signal,
                                        CrashReporterError* error) {
    using Info = TelemetryCrashReportSignalInfo;
    if (!signal)
        return invalid<Info>(error, "Crash report is missing Signal Information section");
    if (!signal->name)
        return invalid<Info>(error, "Crash report is missing signal name field");
    if (!signal->code)
        return invalid<Info>(error, "Crash report is missing signal code field");
    return Info(signal->name, signal->code, signal->address);
}

std::optional<TelemetryCrashReportMachExceptionInfo>
TelemetryCrashReport::extractMachExceptionInfo(const Wkcrash__CrashReport__Signal__MachException* exception,
                                               CrashReporterError* error) {
    using Info = TelemetryCrashReportMachExceptionInfo;
    if (!exception)
        return invalid<Info>(error, "An unknown error occured decoding the crash report");
    // Checked before the copy, so the number of codes in the file cannot make the vector larger
    // than the limit.
    if (exception->n_codes > kMaxMachExceptionCodes)
        return invalid<Info>(error, "Crash report includes too many Mach Exception codes");
    return Info(exception->type,
                std::vector<std::uint64_t>(exception->codes, exception->codes + exception->n_codes));
}

// A thread without frames or registers is accepted. A bad frame or register fails the thread, and
// through initWithData the whole report.
std::optional<TelemetryCrashReportThreadInfo>
TelemetryCrashReport::extractThreadInfo(const Wkcrash__CrashReport__Thread* thread,
                                        CrashReporterError* error) {
    using Info = TelemetryCrashReportThreadInfo;
    if (!thread)
        return invalid<Info>(error, "Crash report is missing thread state information");
    std::optional<std::vector<TelemetryCrashReportStackFrameInfo>> frames =
        extractFrames(thread->frames, thread->n_frames, error);
    if (!frames)
        return std::nullopt;
    std::vector<TelemetryCrashReportRegisterInfo> registers;
    registers.reserve(thread->n_registers);
    for (std::size_t i = 0; i < thread->n_registers; ++i) {
        const Wkcrash__CrashReport__Thread__RegisterValue* value = thread->registers[i];
        if (!value || !value->name)
            return invalidVerbatim<Info>(error, kMissingRegisterName);
        registers.emplace_back(value->name, value->value);
    }
    return Info(thread->thread_number, std::move(*frames), thread->crashed != 0, std::move(registers));
}

std::optional<TelemetryCrashReportStackFrameInfo>
TelemetryCrashReport::extractStackFrameInfo(const Wkcrash__CrashReport__Thread__StackFrame* frame,
                                            CrashReporterError* error) {
    if (!frame)
        return invalid<TelemetryCrashReportStackFrameInfo>(error,
                                                           "Crash report is missing stack frame information");
    // A frame without a symbol is normal and keeps just its program counter; only a symbol that is
    // present but has no name is an error.
    std::optional<TelemetryCrashReportSymbolInfo> symbol;
    if (frame->symbol && !(symbol = extractSymbolInfo(frame->symbol, error)))
        return std::nullopt;
    return TelemetryCrashReportStackFrameInfo(frame->pc, std::move(symbol));
}

std::optional<TelemetryCrashReportSymbolInfo>
TelemetryCrashReport::extractSymbolInfo(const Wkcrash__CrashReport__Symbol* symbol,
                                        CrashReporterError* error) {
    if (!symbol || !symbol->name)
        return invalid<TelemetryCrashReportSymbolInfo>(error, "Crash report is missing symbol information");
    // An end address of 0 stands for one that was not recorded, so code using the symbol must not
    // take it as the end of a range.
    return TelemetryCrashReportSymbolInfo(symbol->name, symbol->start_address,
                                          symbol->has_end_address ? symbol->end_address : 0);
}

std::optional<TelemetryCrashReportBinaryImageInfo>
TelemetryCrashReport::extractImageInfo(const Wkcrash__CrashReport__BinaryImage* image,
                                       CrashReporterError* error) {
    using Info = TelemetryCrashReportBinaryImageInfo;
    if (!image || !image->name)
        return invalidVerbatim<Info>(error, kMissingImageName);
    // The span refers to bytes owned by the unpacked message and carries the length found in the
    // file. A UUID that is present with no bytes gives an empty span, which is not the same as no
    // value.
    std::optional<std::span<const std::uint8_t>> uuid;
    if (image->has_uuid)
        uuid = std::span<const std::uint8_t>(image->uuid.data, image->uuid.len);
    std::optional<TelemetryCrashReportProcessorInfo> codeType;
    if (image->code_type && !(codeType = extractProcessorInfo(image->code_type, error)))
        return std::nullopt;
    return Info(std::move(codeType), image->base_address, image->size, image->name, uuid);
}

std::optional<TelemetryCrashReportExceptionInfo>
TelemetryCrashReport::extractExceptionInfo(const Wkcrash__CrashReport__Exception* exception,
                                           CrashReporterError* error) {
    using Info = TelemetryCrashReportExceptionInfo;
    if (!exception || !exception->name)
        return invalid<Info>(error, "Crash report is missing exception name field");
    if (!exception->reason)
        return invalid<Info>(error, "Crash report is missing exception reason field");
    // No recorded frames is passed on as no value rather than as an empty list, so a frame list
    // that is present has at least one entry.
    if (exception->n_frames == 0)
        return Info(exception->name, exception->reason, std::nullopt);
    std::optional<std::vector<TelemetryCrashReportStackFrameInfo>> frames =
        extractFrames(exception->frames, exception->n_frames, error);
    if (!frames)
        return std::nullopt;
    return Info(exception->name, exception->reason, std::move(frames));
}

// Tries the images in file order, so the first match wins if ranges overlap, and returns null when
// no image contains the address. The pointer leads into the report's own list and must not outlive
// the report.
const TelemetryCrashReportBinaryImageInfo*
TelemetryCrashReport::imageForAddress(std::uint64_t address) const {
    for (const TelemetryCrashReportBinaryImageInfo& image : _images)
        if (image.contains(address))
            return &image;
    return nullptr;
}
