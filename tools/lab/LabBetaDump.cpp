/*
 * Prints the beta-testing component's reports and decodes its files: MessagePack values, session
 * logs, queue files and crash files. Command-line callbacks set flags in a shared static, and
 * printBeta reads them together with labDumpFile() to choose the sections, falling back to a
 * folder listing when none was asked for. Ordinary files are unpacked whole and walked by
 * printValue. Crash files go token by token through CrashFilePrinter, whose single reader is
 * advanced by recursive calls, so each call must leave it on the last token of its value. Decoding
 * failures are printed as text.
 */
#include "tools/lab/LabBetaDump.h"

#include "betatest/BKApplicationInformation.h"
#include "betatest/BKDeviceInfo.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKMessagePackReader.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BK_DeviceUID.h"
#include "betatest/BetaKitCrash.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "tools/lab/LabDump.h"

#include <ctime>
#include <cxxabi.h>
#include <filesystem>
#include <memory>
#include <string>

using platform::PropertyValue;
namespace fs = std::filesystem;

namespace {

// The flags are independent: with both set, printBeta prints both sections in one run.
struct BetaDumpOptions {
    bool reports = false;
    bool backtrace = false;
};

// One static shared by the option callbacks and printBeta, so the callbacks must have run before
// the report is printed.
BetaDumpOptions& chosenDumpOptions() {
    static BetaDumpOptions instance;
    return instance;
}

// Walks a decoded value recursively, two spaces per indent level: indent 1 starts at column 2 and
// its children at column 4. A container gets a summary line from the level above, and its contents
// follow one level deeper.
void printValue(std::FILE* out, const PropertyValue& value, int indent) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [key, item] : *dictionary) {
            // Only containers are descended into; a scalar is already complete on its summary line
            // and would otherwise be printed twice.
            const bool nested = item.dictionary() || item.array();
            std::fprintf(out, "%s%s: %s\n", pad.c_str(), key.c_str(), describeValue(item).c_str());
            if (nested)
                printValue(out, item, indent + 1);
        }
    } else if (const auto* array = value.array()) {
        for (std::size_t i = 0; i < array->size(); ++i) {
            const PropertyValue& item = (*array)[i];
            std::fprintf(out, "%s[%zu] %s\n", pad.c_str(), i, describeValue(item).c_str());
            if (item.dictionary() || item.array())
                printValue(out, item, indent + 1);
        }
    } else {
        std::fprintf(out, "%s%s\n", pad.c_str(), describeValue(value).c_str());
    }
}

// Takes whole seconds since 1970 and formats them in UTC: 90 gives 1970-01-01 00:01:30 UTC. The
// "?" stays when gmtime_r cannot convert the value.
std::string timeText(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char text[32] = "?";
    if (::gmtime_r(&time, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// A view without a copy: the string must outlive the span and must not be changed while the span
// is in use.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void printFile(std::FILE* out, const std::string& path) {
    std::string bytes;
    std::string error;
    // Even for a session log the named file itself must be readable; its partner is looked up only
    // afterwards.
    if (!platform::AtomicFile::read(path, bytes, &error)) {
        std::fprintf(out, "%s cannot be read: %s\n", path.c_str(), error.c_str());
        return;
    }
    // A session's log: the ".ulog" header, its ".zlog" chunks and the ".ulog" tail, as the upload joins them.
    const fs::path file(path);
    std::string log;
    // Either half of a session log may be named; both are then read by swapping the extension, so
    // "s.zlog" also brings in "s.ulog".
    if (file.extension() == ".ulog" || file.extension() == ".zlog") {
        std::string ulog, zlog;
        fs::path base = file;
        // replace_extension changes base in place and returns it, which is why the second call can
        // start from the same variable.
        platform::AtomicFile::read(base.replace_extension(".ulog").string(), ulog);
        platform::AtomicFile::read(base.replace_extension(".zlog").string(), zlog);
        // The first 5 bytes are the header and must stay in front, with the older chunks between
        // it and the tail. A 25-byte .ulog and a 100-byte .zlog give 125 bytes: 0-4 header, 5-104
        // chunks, 105-124 tail. A .ulog under 5 bytes has no full header, so log stays empty.
        if (ulog.size() >= 5)
            log = ulog.substr(0, 5) + zlog + ulog.substr(5);
        std::fprintf(out, "%s: session log, %zu bytes uncompressed, %zu compressed\n", path.c_str(),
                     ulog.size(), zlog.size());
    } else if (!bytes.empty() && static_cast<std::uint8_t>(bytes[0]) == 0xdd) {
        log = bytes;
    }
    // 0xdb opens a raw value with a 32-bit length. A file starting with it is tried as a log
    // wrapped in one value, through readLogValue, while a bare log goes through readLog.
    if (!log.empty() || (!bytes.empty() && static_cast<std::uint8_t>(bytes[0]) == 0xdb)) {
        const auto records = log.empty() ? BKLogManager::readLogValue(bytesOf(bytes), &error)
                                         : BKLogManager::readLog(bytesOf(log), &error);
        if (records) {
            std::fprintf(out, "%zu records\n", records->size());
            for (const BKLogManager::Record& record : *records)
                std::fprintf(out, "  %s  %s\n", timeText(record.time).c_str(), record.message.c_str());
            return;
        }
        // A failed guess is final only for a log whose file has an extension. An extensionless
        // file starting with 0xdd, or any file starting with 0xdb, falls through and is unpacked
        // as an ordinary value.
        if (!log.empty() && file.extension() != "") {
            std::fprintf(out, "the log cannot be read: %s\n", error.c_str());
            return;
        }
    }
    const auto value = BKMessagePack::unpack(bytesOf(bytes));
    if (!value) {
        std::fprintf(out, "%s: not MessagePack the component can read (%zu bytes)\n", path.c_str(),
                     bytes.size());
        return;
    }
    std::fprintf(out, "%s: %s\n", path.c_str(), describeValue(*value).c_str());
    printValue(out, *value, 1);
}

void printFolder(std::FILE* out) {
    const std::string& folder = bk_sdk_cache_folder();
    std::fprintf(out, "folder %s\n", folder.c_str());
    std::error_code ec;
    std::size_t count = 0;
    // A folder that cannot be opened gives an empty range through ec, so the listing shows 0 files
    // rather than throwing.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file())
            continue;
        ++count;
        std::fprintf(out, "  %-60s %8ju bytes\n", fs::relative(entry.path(), folder).string().c_str(),
                     static_cast<std::uintmax_t>(entry.file_size(ec)));
    }
    std::fprintf(out, "%zu files (dump beta --file FILE decodes one)\n", count);

    // What the session manager would start from: its permissions and the sessions left open.
    std::string bytes;
    // Missing and undecodable permissions both end as nullopt and share the "none stored" line
    // below.
    const auto permissions = platform::AtomicFile::read(folder + "/permissions.mpack", bytes)
                                 ? BKSessionManager::readPermissions(bytesOf(bytes))
                                 : std::nullopt;
    if (permissions)
        std::fprintf(out, "permissions: valid %s, checkpoints %s, crashes %s, logs %s\n",
                     yesNo(permissions->applicationTokenValid), yesNo(permissions->sendsCheckpoints),
                     yesNo(permissions->sendsCrashes), yesNo(permissions->sendsLogs));
    else
        std::fprintf(out, "permissions: none stored (everything allowed until the service answers)\n");
    std::size_t queued = 0;
    for (const auto& entry : fs::directory_iterator(BKEventManager::folderPath() + "/events", ec)) {
        std::string file;
        platform::AtomicFile::read(entry.path().string(), file);
        const auto map = BKMessagePack::unpackDictionary(bytesOf(file));
        std::size_t events = 0;
        // An entry that does not unpack to a map, or whose "events" is not an array, still counts
        // as a queue file and shows 0 events.
        if (map)
            if (const auto found = map->find("events"); found != map->end() && found->second.array())
                events = found->second.array()->size();
        std::fprintf(out, "queue file %s: %zu events\n", entry.path().filename().string().c_str(), events);
        ++queued;
    }
    for (const auto& entry : fs::directory_iterator(folder + "/session_info", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".session.mpack"))
            continue;
        std::string file;
        platform::AtomicFile::read(entry.path().string(), file);
        const auto session = BKSessionManager::readSessionFile(bytesOf(file));
        // The default-constructed iterator is only a placeholder for an unreadable session; the
        // output below tests session first and so never compares or dereferences it.
        const auto duration =
            session ? session->find("duration") : PropertyValue::Dictionary::const_iterator();
        // The suffix ".session.mpack" is 14 characters, so "abc.session.mpack" (17) is cut to
        // "abc". The ends_with test above ensures the subtraction cannot wrap. The temporary
        // duration string lives until the fprintf call ends, which keeps its c_str() valid.
        std::fprintf(out, "open session %s: %s\n", name.substr(0, name.size() - 14).c_str(),
                     !session ? "unreadable"
                     : duration == session->end()
                         ? "no duration"
                         : ("duration " + duration->second.toString() + " s").c_str());
    }
    std::fprintf(out, "%zu queue files wait to be sent\n", queued);
}

// A crash file in its own order, which a map of values would lose: every key as written, registers and
// other large numbers in hexadecimal, frames with their symbols demangled, the session's log as records.
class CrashFilePrinter {
public:
    explicit CrashFilePrinter(std::FILE* out) : _out(out) {}

    // Loads the first token before calling value(), which expects its token to be current already.
    // False means the walk stopped early; the lines printed up to then remain. The bytes must stay
    // valid for the whole call.
    bool print(std::span<const std::uint8_t> bytes) {
        bk_mp_init(&_reader, bytes.data(), bytes.size());
        if (bk_mp_next(&_reader) == bk_mp_kind::invalid)
            return false;
        return value("", 1, 0);
    }

private:
    // The root has depth 0, so containers at depths 0 to 15 are opened. One at depth 16 prints its
    // count line and ends the walk, which bounds the recursion on damaged or hostile nesting.
    static constexpr int kMaxDepth = 16;

    // Prints the value whose first token is current and moves onto its last token.
    bool value(const std::string& key, int indent, int depth) {
        const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
        std::string label = key;
        if (!label.empty())
            label.append(": ");
        switch (_reader.kind) {
        case bk_mp_kind::map:
        case bk_mp_kind::array: {
            const bool map = _reader.kind == bk_mp_kind::map;
            // Kind and count are copied out first, because reading the children overwrites the
            // fields of the shared reader.
            const std::uint32_t count = _reader.length;
            std::fprintf(_out, "%s%s%u %s\n", pad.c_str(), label.c_str(), count,
                         map ? (count == 1 ? "pair" : "pairs") : (count == 1 ? "item" : "items"));
            if (depth == kMaxDepth)
                return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                // Array items get a bracketed index as key, such as "[3]". The raw case below
                // relies on that leading bracket to recognize strings that may be frame lines.
                std::string itemKey = "[";
                itemKey.append(std::to_string(i)).append("]");
                if (map) {
                    // Each map pair is two tokens, key then value, and a key that is not raw ends
                    // the walk. text() has to copy the key before the next bk_mp_next moves the
                    // reader past it.
                    if (bk_mp_next(&_reader) != bk_mp_kind::raw)
                        return false;
                    itemKey = text();
                }
                // A false result passes up through every level at once, since after a broken token
                // the position of the following ones is unknown.
                if (bk_mp_next(&_reader) == bk_mp_kind::invalid || !value(itemKey, indent + 1, depth + 1))
                    return false;
            }
            return true;
        }
        case bk_mp_kind::raw:
            // The "log" entry is itself an encoded log stored as a raw value, so it is decoded
            // into records rather than printed as text.
            if (key == "log")
                return log(pad);
            // Strings in arrays are tried as frame lines; readableFrameLine returns a string of
            // another shape unchanged.
            std::fprintf(_out, "%s%s%s\n", pad.c_str(), label.c_str(),
                         key.starts_with("[") ? readableFrameLine(text()).c_str() : text().c_str());
            return true;
        case bk_mp_kind::nil:
            std::fprintf(_out, "%s%snil\n", pad.c_str(), label.c_str());
            return true;
        case bk_mp_kind::boolean:
            std::fprintf(_out, "%s%s%s\n", pad.c_str(), label.c_str(), bk_mp_bool(&_reader) ? "YES" : "NO");
            return true;
        case bk_mp_kind::float32:
        case bk_mp_kind::float64:
            std::fprintf(_out, "%s%s%.3f\n", pad.c_str(), label.c_str(), bk_mp_double(&_reader));
            return true;
        case bk_mp_kind::uint64:
            // Padded to 16 hex digits so that addresses line up: 4096 prints as
            // 0x0000000000001000. Integers of other kinds reach the default case and print in
            // decimal.
            std::fprintf(_out, "%s%s0x%016llx\n", pad.c_str(), label.c_str(),
                         static_cast<unsigned long long>(bk_mp_uint64(&_reader)));
            return true;
        case bk_mp_kind::invalid:
        case bk_mp_kind::none:
            return false;
        default:
            std::fprintf(_out, "%s%s%lld\n", pad.c_str(), label.c_str(),
                         static_cast<long long>(bk_mp_int(&_reader)));
            return true;
        }
    }

    // Decodes the current raw token without advancing the reader, so the caller's position still
    // holds afterwards.
    bool log(const std::string& pad) {
        // Covers the token's own header as well as its payload, because readLogValue expects the
        // whole encoded value.
        const std::span<const std::uint8_t> raw(_reader.position, _reader.header + _reader.length);
        std::string error;
        const auto records = BKLogManager::readLogValue(raw, &error);
        if (!records) {
            std::fprintf(_out, "%slog: unreadable (%s)\n", pad.c_str(), error.c_str());
            // An unreadable log is still success for the walk: the token's bounds are known, so
            // the keys after it can be printed.
            return true;
        }
        std::fprintf(_out, "%slog: %zu records\n", pad.c_str(), records->size());
        for (const BKLogManager::Record& record : *records)
            std::fprintf(_out, "%s  %s  %s\n", pad.c_str(), timeText(record.time).c_str(),
                         record.message.c_str());
        return true;
    }

    // Copies the payload of the current token, and is meaningful only while that token is a raw
    // one. The length comes from the token, as the bytes carry no terminator.
    std::string text() const {
        return std::string(reinterpret_cast<const char*>(bk_mp_raw_bytes(&_reader)), _reader.length);
    }

    std::FILE* _out;
    bk_mp_reader _reader{};
};

void printCrashFile(std::FILE* out, const std::string& path) {
    std::string bytes;
    std::string error;
    if (!platform::AtomicFile::read(path, bytes, &error)) {
        std::fprintf(out, "%s cannot be read: %s\n", path.c_str(), error.c_str());
        return;
    }
    const bk_crash_outline outline = bk_read_crash_outline(bytesOf(bytes));
    std::fprintf(out, "%s: %zu bytes, %s\n", path.c_str(), bytes.size(),
                 outline.markedSent ? "marked sent by an older build"
                 : outline.whole    ? "a whole upload"
                                    : "damaged: what could be read follows");
    // A file marked as sent gets only its summary line, as the short-circuit skips the walk.
    // Otherwise damaged files are walked too, and the note marks where the walk stopped.
    if (!outline.markedSent && !CrashFilePrinter(out).print(bytesOf(bytes)))
        std::fprintf(out, "  (the file ends or breaks here)\n");
}

void printCrashFiles(std::FILE* out) {
    const std::string& folder = bk_sdk_cache_folder();
    std::vector<std::string> files;
    std::error_code ec;
    // The fresh crash file goes first, before those waiting in "old_crashes"; the latter follow in
    // whatever order the directory gives.
    if (fs::exists(folder + "/backtrace.mpack", ec))
        files.push_back(folder + "/backtrace.mpack");
    for (const auto& entry : fs::directory_iterator(folder + "/old_crashes", ec))
        if (entry.path().filename().string().ends_with("crash.mpack"))
            files.push_back(entry.path().string());
    if (files.empty())
        std::fprintf(out, "no crash file in %s (backtrace.mpack, old_crashes)\n", folder.c_str());
    for (const std::string& file : files)
        printCrashFile(out, file);
}

} // namespace

std::vector<platform::LaunchOptions::Extra> betaDumpOptions() {
    return {
        {"--reports", "", "dump beta: the bundle and device reports the component sends",
         [](const std::string&, std::string&) { return chosenDumpOptions().reports = true; }},
        {"--backtrace", "", "dump beta: the crash file a crash left, and those waiting to be sent, decoded",
         [](const std::string&, std::string&) { return chosenDumpOptions().backtrace = true; }},
    };
}

void printBeta(std::FILE* out) {
    const BetaDumpOptions& chosen = chosenDumpOptions();
    if (chosen.reports) {
        // Like every report, this one stores nothing: the device identifier is worked out, not kept.
        BK_DeviceUID::shared().setReadOnly(true);
        std::fprintf(out, "bundle report:\n");
        printValue(out, PropertyValue(BKApplicationInformation::bundleInformation()), 1);
        std::fprintf(out, "device report:\n");
        printValue(out, PropertyValue(BKDeviceInfo::deviceInformation()), 1);
    }
    if (chosen.backtrace)
        printCrashFiles(out);
    const std::string& file = labDumpFile();
    if (!file.empty())
        printFile(out, file);
    // The listing is the default only: any flag or a named file suppresses it.
    if (!chosen.reports && !chosen.backtrace && file.empty())
        printFolder(out);
}

// Works on the text alone. "0   app  0x1000 _Z8labCrashv + 4" has the address at 9, the space
// after it at 15 and " + " at 28, so the name is the 12 characters from 16, and the result is "0
// app  0x1000 labCrash() + 4".
std::string readableFrameLine(const std::string& line) {
    // "<index><image>0x<address> <symbol> + <distance>": the symbol starts after the address.
    const std::size_t address = line.find("0x");
    const std::size_t symbol = address == std::string::npos ? address : line.find(' ', address);
    // Searched from the end, so the last " + " is taken as the one before the distance, even if
    // the symbol contains another.
    const std::size_t plus = line.rfind(" + ");
    // Also rejects an empty name, and a " + " before the symbol, for which the unsigned length
    // below would wrap around.
    if (symbol == std::string::npos || plus == std::string::npos || plus <= symbol + 1)
        return line;
    const std::string name = line.substr(symbol + 1, plus - symbol - 1);
    int status = 0;
    // With a null buffer __cxa_demangle allocates the result with malloc, so it must be released
    // with free, not delete. A name it rejects gives a nonzero status, and the line is returned as
    // it came.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !readable)
        return line;
    std::string result = line.substr(0, symbol + 1);
    // Appends the original tail from " + " onward, so only the symbol's text changes.
    result.append(readable.get()).append(line, plus, std::string::npos);
    return result;
}
