/*
 * Gathers facts about the machine, the application and the process while the program is healthy,
 * and turns them into a binary crash report when asked. init fills the record and setException may
 * add an uncaught exception; both allocate, so they belong before the crash. write only reads that
 * record: it streams the magic bytes and then the report's parts into the file, measuring each
 * part with a null file before writing it. Optional parts give way when room runs short, while the
 * signal part has its room reserved from the start and closes the report.
 */
#include "analytics/crashasync/CrashLogWriter.h"

#include "analytics/crashasync/TelemetryCrashProcessInfo.h"
#include "analytics/crashasync/crash_async_link_map.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/crashasync/crash_async_unwind.h"
#include "analytics/crashasync/crash_host_platform.h"
#include "analytics/crashasync/crash_writer_pack.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

namespace {

using File = crash_async_file;

// A programming error, checked where a crash may be on its way: in a build with assertions it is said with
// one write and ends the process by abort, both async-signal-safe; a build without them goes on, so that a
// crash being reported is never ended before its report.
void assertHolds(bool holds, const char* what) {
#ifndef NDEBUG
    if (holds)
        return;
    // The size less one leaves the terminating zero out of the output.
    static constexpr char kPrefix[] = "assertion failed: ";
    (void)!::write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    (void)!::write(STDERR_FILENO, what, std::strlen(what));
    (void)!::write(STDERR_FILENO, "\n", 1);
    std::abort();
#else
    (void)holds;
    (void)what;
#endif
}

// The report message's field numbers.
namespace field {
// Parts are told apart by these numbers, not by their place: write puts report info (9) first and
// the signal (6) last.
constexpr std::uint64_t kSystemInfo = 1, kApplicationInfo = 2, kThreads = 3, kBinaryImages = 4,
                        kException = 5, kSignal = 6, kProcessInfo = 7, kMachineInfo = 8, kReportInfo = 9;
}
constexpr std::int32_t kTypeEncodingMach = crash_host_platform::kTypeEncodingMach;
// Eight bytes without a terminating zero, so sizeof gives exactly what goes into the file.
constexpr const char kMagic[] = {'w', 'k', 'c', 'r', 'a', 's', 'h', 1};

// The names are string literals, so a pointer taken from a row stays valid for the whole run.
struct SignalRow {
    int number;
    const char* name;
};
// This system's signals; of two names for one number the first is the one a report gives.
constexpr SignalRow kSignalNames[] = {
    {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},     {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"},     {SIGABRT, "SIGABRT"}, {SIGIOT, "SIGIOT"},       {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},       {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"},     {SIGSEGV, "SIGSEGV"},
    {SIGUSR2, "SIGUSR2"},     {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"},
    {SIGSTKFLT, "SIGSTKFLT"}, {SIGCHLD, "SIGCHLD"}, {SIGCONT, "SIGCONT"},     {SIGSTOP, "SIGSTOP"},
    {SIGTSTP, "SIGTSTP"},     {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},     {SIGURG, "SIGURG"},
    {SIGXCPU, "SIGXCPU"},     {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
    {SIGWINCH, "SIGWINCH"},   {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},       {SIGSYS, "SIGSYS"},
};

// A code means something only together with its signal: 1 is ILL_ILLOPC under SIGILL but
// SEGV_MAPERR under SIGSEGV. A lookup must therefore match both numbers.
struct CodeRow {
    int number;
    int code;
    const char* name;
};
// Code 0 of a fault signal is a signal sent by a process, not raised by the processor.
constexpr CodeRow kCodeNames[] = {
    {SIGILL, 0, "ILL_NOOP"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG"},
    {SIGILL, ILL_COPROC, "ILL_COPROC"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK"},
    {SIGFPE, 0, "FPE_NOOP"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
    {SIGSEGV, 0, "SEGV_NOOP"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGBUS, 0, "BUS_NOOP"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
    {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    {SIGABRT, 0, "#0"},
};

// The text must not be null, as its first byte is read at once.
std::size_t textLength(const char* text) {
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// "#" and the number, written into `buffer`.
const char* numbered(int value, char* buffer, std::size_t size) {
    // Room enough for the ten digits a 32-bit magnitude can have; they are collected lowest first.
    char digits[12];
    std::size_t count = 0;
    // Widened before the sign is turned, because the lowest int has no positive counterpart in
    // int: -2147483648 becomes 2147483648, which fits unsigned.
    auto magnitude = static_cast<unsigned>(value < 0 ? -static_cast<long long>(value) : value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::size_t at = 0;
    // Drops characters that would take the last place, which is kept for the terminating zero. A
    // short buffer thus gives a cut text, but `size` must be at least 1.
    const auto put = [&](char c) {
        if (at + 1 < size)
            buffer[at++] = c;
    };
    put('#');
    if (value < 0)
        put('-');
    // Read backwards to put the highest digit first: -42 was stored as 2, 4 and comes out as
    // "#-42".
    while (count)
        put(digits[--count]);
    buffer[at] = '\0';
    return buffer;
}

// Each field packer answers the bytes of its field; with a null file it only counts them.
std::size_t packText(File* file, std::uint64_t number, const char* text, std::size_t length) {
    return crash_writer_pack(file, number, CRASH_PACK_STRING, text, length);
}
std::size_t packText(File* file, std::uint64_t number, const std::string& text) {
    return packText(file, number, text.data(), text.size());
}
std::size_t packText(File* file, std::uint64_t number, const char* text) {
    return packText(file, number, text, textLength(text));
}
std::size_t packUInt64(File* file, std::uint64_t number, std::uint64_t value) {
    return crash_writer_pack(file, number, CRASH_PACK_UINT64, &value);
}
std::size_t packUInt32(File* file, std::uint64_t number, std::uint32_t value) {
    return crash_writer_pack(file, number, CRASH_PACK_UINT32, &value);
}
std::size_t packInt64(File* file, std::uint64_t number, std::int64_t value) {
    return crash_writer_pack(file, number, CRASH_PACK_INT64, &value);
}
std::size_t packEnum(File* file, std::uint64_t number, std::int32_t value) {
    return crash_writer_pack(file, number, CRASH_PACK_ENUM, &value);
}
std::size_t packBool(File* file, std::uint64_t number, bool value) {
    return crash_writer_pack(file, number, CRASH_PACK_BOOL, &value);
}
std::size_t packBytes(File* file, std::uint64_t number, const void* bytes, std::size_t length) {
    return crash_writer_pack(file, number, CRASH_PACK_BYTES, bytes, length);
}

// A nested message: its contents packed once without a file for the length that precedes them, then for
// real.
template <typename Body>
std::size_t packMessage(File* file, std::uint64_t number, const Body& body) {
    // The body must give the same bytes on every run, or the length written ahead of it would be
    // wrong and the reader would lose its place. Nesting adds runs: a frame inside a written
    // thread part is packed three times, twice to count and once to write.
    const std::size_t length = body(nullptr);
    const std::size_t header = crash_writer_pack(file, number, CRASH_PACK_MESSAGE, nullptr, length);
    if (file)
        body(file);
    return header + length;
}

std::size_t packProcessor(File* file, std::uint64_t number, std::uint64_t type, std::uint64_t subtype) {
    return packMessage(file, number, [&](File* out) {
        return packEnum(out, 1, kTypeEncodingMach) + packUInt64(out, 2, type) + packUInt64(out, 3, subtype);
    });
}

// Carries the frame's output into the symbol callback and the packed size back out. The file is
// null while the frame is only being measured.
struct SymbolPack {
    File* file;
    std::size_t size;
};

void packFoundSymbol(std::uint64_t start, const char* name, void* context) {
    auto* pack = static_cast<SymbolPack*>(context);
    std::size_t length = textLength(name);
    // Bounds what one symbol can take from the report; a longer name is cut, not refused.
    if (length > crash_async_image_list::kMaxSymbolName)
        length = crash_async_image_list::kMaxSymbolName;
    // Assigned, not added, as a frame carries one symbol.
    pack->size = packMessage(
        pack->file, 6, [&](File* out) { return packText(out, 1, name, length) + packUInt64(out, 2, start); });
}

// A stack frame: its address, and its symbol when an image holds the address and a strategy finds one. A
// return address is looked up one byte back: a call that ends a function returns past its end.
std::size_t packFrame(File* file, std::uint64_t number, std::uint64_t pc, bool returnAddress,
                      const crash_async_image_list& images, unsigned strategy) {
    return packMessage(file, number, [&](File* out) {
        // The address goes out unchanged; the step back below is for the lookup alone. A return
        // address of 0x2000, where the next function may begin, is looked up as 0x1fff and so
        // finds the caller. Zero is left as it is, since one less would wrap to the highest
        // address.
        std::size_t size = packUInt64(out, 3, pc);
        const std::uint64_t lookup = returnAddress && pc > 0 ? pc - 1 : pc;
        SymbolPack symbol{out, 0};
        // Strategy 0 turns symbol lookup off, and the frame then holds just its address. A failed
        // lookup leaves the size as it was.
        if (strategy != 0 &&
            crash_async_find_symbol(images, lookup, strategy, packFoundSymbol, &symbol) == CRASH_ESUCCESS)
            size += symbol.size;
        return size;
    });
}

// The frames of a thread from its state when nobody walked them: the program counter, then frame pointers
// within the stack that holds the stack pointer.
std::size_t framesFromState(const crash_async_thread_state& state, std::uint64_t* frames,
                            std::size_t capacity) {
    using State = crash_async_thread_state;
    // Without a program counter there is nothing to start from, and the thread gets no frames.
    if (capacity == 0 || !state.hasRegister(State::kPC))
        return 0;
    frames[0] = state.getRegister(State::kPC);
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    // The program counter alone still makes one useful frame when the stack or either pointer is
    // unknown.
    if (!state.hasRegister(State::kSP) || !state.hasRegister(State::kFP) ||
        !crash_async_stack_bounds(state.getRegister(State::kSP), &low, &high))
        return 1;
    const std::uint64_t sp = state.getRegister(State::kSP);
    // Live frames lie at or above the stack pointer, so the walk is confined to the part from
    // there to the stack's high end. frames[0] is already taken, hence the 1.
    return crash_async_walk_frame_pointers(state.getRegister(State::kFP), sp > low ? sp : low, high, frames,
                                           1, capacity);
}

// A thread's fields: its number, whether it crashed, and for the crashed one its registers and frames.
std::size_t packThread(File* file, std::uint32_t threadNumber, bool crashed,
                       const crash_async_thread_state* state, std::span<const std::uint64_t> frames,
                       const crash_async_image_list& images, unsigned strategy) {
    // Other threads are recorded by these two fields only; registers and frames need both the
    // crashed flag and a state.
    std::size_t size = packUInt32(file, 1, threadNumber) + packBool(file, 3, crashed);
    if (!crashed || !state)
        return size;
    for (std::size_t i = 0; i < state->registerCount(); ++i) {
        size += packMessage(file, 4, [&](File* registerOut) {
            // A register without a value is written as 0, so the crashed thread lists each
            // register name its state knows.
            const std::uint64_t value = state->hasRegister(i) ? state->getRegister(i) : 0;
            return packText(registerOut, 1, state->registerName(i)) + packUInt64(registerOut, 2, value);
        });
    }
    // The first entry is the program counter itself and the later ones are return addresses, which
    // need the step back in the lookup. The limit also holds for frames handed in by the caller,
    // which may be more than kMaxFrames. Each frame has its own statement, so they are written in
    // stack order.
    for (std::size_t i = 0; i < frames.size() && i < CrashLogWriter::kMaxFrames; ++i)
        size += packFrame(file, 2, frames[i], i > 0, images, strategy);
    return size;
}

std::size_t packImage(File* file, const crash_async_image& image, std::uint64_t cpuType,
                      std::uint64_t cpuSubtype) {
    // The language does not fix the order in which these calls run, so the fields may land in the
    // file in another order than they stand here. That does no harm, as each field carries its
    // number and none of them repeats. An image without a build identifier has field 4 left out.
    return packUInt64(file, 2, image.size) + packUInt64(file, 1, image.base) + packText(file, 3, image.name) +
           (image.buildIdLength > 0 ? packBytes(file, 4, image.buildId, image.buildIdLength) : 0) +
           packProcessor(file, 5, cpuType, cpuSubtype);
}

// The report's top-level parts, each written whole or not at all: a part goes out only when it fits within
// the file's limit with room left for the signal part, which is required and comes last. An optional part
// that does not fit is left out and the report stays whole without it; a required one that does not fit
// ends the report there, cut, and no later part is written.
class ReportParts {
public:
    explicit ReportParts(File& file) : _file(file) {}

    // Room kept free after every part from now on.
    void reserve(std::size_t bytes) { _reserved = bytes; }
    // True once a required part did not fit; the report then has no signal part and counts as
    // failed.
    bool cut() const { return _cut; }

    template <typename Body>
    void optional(std::uint64_t number, const Body& body) {
        put(number, false, body);
    }
    template <typename Body>
    void required(std::uint64_t number, const Body& body) {
        put(number, true, body);
    }

private:
    template <typename Body>
    void put(std::uint64_t number, bool isRequired, const Body& body) {
        if (_cut)
            return;
        // Measured first, so that nothing of a part reaches the file unless all of it can. For a
        // body of 200 bytes, the key takes one byte and the length two, which makes 203 to be held
        // against the limit together with the reserve.
        const std::size_t length = body(nullptr);
        const std::size_t whole =
            crash_writer_pack(nullptr, number, CRASH_PACK_MESSAGE, nullptr, length) + length;
        if (!_file.fits(whole + _reserved)) {
            // Cannot clear an earlier cut, because the function returns at the top once one is
            // set.
            _cut = isRequired;
            return;
        }
        crash_writer_pack(&_file, number, CRASH_PACK_MESSAGE, nullptr, length);
        body(&_file);
    }

    File& _file;
    std::size_t _reserved = 0;
    bool _cut = false;
};

// Context for the image visitor. The processor is the same for all images, as they are loaded in
// one process.
struct ImagesPack {
    ReportParts* parts;
    std::uint64_t cpuType;
    std::uint64_t cpuSubtype;
};

bool packLoadedImage(const crash_async_image& image, void* context) {
    const auto* pack = static_cast<const ImagesPack*>(context);
    // Each image is a part of its own, so a large one that does not fit can be left out while a
    // smaller one after it still goes in.
    pack->parts->optional(field::kBinaryImages,
                          [&](File* to) { return packImage(to, image, pack->cpuType, pack->cpuSubtype); });
    return true;
}

// The entries of /proc/self/task, read with the raw system call into a buffer on the stack.
struct linux_dirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    // The length of this entry including its name and padding, and so the distance to the next
    // one.
    unsigned short d_reclen;
    unsigned char d_type;
    // Marks where the name begins; it runs on past the struct to its terminating zero.
    char d_name[1];
};

template <typename Visit>
bool forEachThread(const Visit& visit) {
    // No directory stream is used, because opendir allocates memory, which a crashing process may
    // no longer manage.
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The entries are read in place through a struct with 64-bit fields, hence the alignment.
    alignas(8) char buffer[2048];
    for (;;) {
        // Gives the bytes filled in, 0 at the end of the directory and a negative number on
        // failure. Either of the last two ends the listing, and threads already visited stay
        // visited.
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const linux_dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            pid_t tid = 0;
            const char* c = entry->d_name;
            for (; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            // Accepts names made of digits alone; "." and ".." stop at their first character and
            // are passed over.
            if (*c == '\0' && c != entry->d_name)
                visit(tid);
        }
    }
    close(fd);
    return true;
}

// Answers nothing for a file that is missing or unreadable, and likewise for a first line that is
// empty or blank, so callers need a single fallback.
std::optional<std::string> firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line.empty() ? std::nullopt : std::optional(line);
}

// Cores: distinct (package, core) pairs of /proc/cpuinfo; without them, every logical processor.
std::uint32_t physicalProcessors(std::uint32_t logical) {
    std::ifstream in("/proc/cpuinfo");
    // Logical processors that share a core repeat the same pair and are counted once: two packages
    // with cores 0 and 1 and two threads per core list eight processors but leave four pairs.
    std::set<std::pair<std::string, std::string>> cores;
    std::string line;
    std::string package;
    const auto valueOf = [](const std::string& text) {
        const std::size_t colon = text.find(':');
        return colon == std::string::npos ? std::string() : text.substr(colon + 1);
    };
    while (std::getline(in, line)) {
        // rfind from position 0 can match only at the start of the line. The package is remembered
        // because its line comes before the core's in a processor's block.
        if (line.rfind("physical id", 0) == 0)
            package = valueOf(line);
        else if (line.rfind("core id", 0) == 0)
            cores.emplace(package, valueOf(line));
    }
    return cores.empty() ? logical : static_cast<std::uint32_t>(cores.size());
}

} // namespace

// The answer points either to a literal or into `buffer`, so it must not be used after the buffer
// is gone.
const char* CrashLogWriter::signalName(int number, char* buffer, std::size_t size) {
    for (const SignalRow& row : kSignalNames)
        if (row.number == number)
            return row.name;
    return numbered(number, buffer, size);
}

// Codes outside the table come out as numbers: SIGABRT with code -6 gives "#-6".
const char* CrashLogWriter::signalCodeName(int number, int code, char* buffer, std::size_t size) {
    for (const CodeRow& row : kCodeNames)
        if (row.number == number && row.code == code)
            return row.name;
    return numbered(code, buffer, size);
}

int CrashLogWriter::init(const std::string& identifier, const std::string& version, unsigned symbolStrategy,
                         bool userRequested) {
    // Starts from an empty record, so a repeated init keeps nothing of the one before, including
    // an exception already set.
    free();
    _symbolStrategy = symbolStrategy;
    _userRequested = userRequested;
    // GRND_NONBLOCK makes the call fail instead of waiting when the system has no randomness ready
    // yet. A short or failed read has all the bytes filled again from the other source.
    if (getrandom(_uuid, sizeof _uuid, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof _uuid)) {
        std::random_device device;
        for (std::uint8_t& byte : _uuid)
            byte = static_cast<std::uint8_t>(device());
    }
    // A random (version 4) identifier.
    _uuid[6] = static_cast<std::uint8_t>((_uuid[6] & 0x0f) | 0x40);
    // The top two bits become 10, the standard variant: 0xff turns into 0xbf.
    _uuid[8] = static_cast<std::uint8_t>((_uuid[8] & 0x3f) | 0x80);
    _identifier = identifier;
    _version = version;

    utsname names{};
    const bool named = uname(&names) == 0;
    if (named) {
        _osVersion = names.release;
        _osBuild = names.version;
    }
    // A machine without firmware tables (a virtual machine, most ARM boards) is known by its architecture.
    _model = firstLine("/sys/devices/virtual/dmi/id/product_name").value_or(named ? names.machine : "");
    _cpuType = crash_host_platform::kCpuType;
    _cpuSubtype = crash_host_platform::kCpuSubtype;
    const long logical = sysconf(_SC_NPROCESSORS_CONF);
    // sysconf answers -1 on failure, which would turn into a huge unsigned count; 0 is stored in
    // its place.
    _logicalProcessorCount = logical > 0 ? static_cast<std::uint32_t>(logical) : 0;
    _processorCount = physicalProcessors(_logicalProcessorCount);
    // No translation layer runs programs of another processor here.
    _native = true;

    std::string path(256, '\0');
    for (;;) {
        // readlink adds no terminating zero and cuts a long path without saying so. A result that
        // fills the buffer may therefore be cut, so 256 bytes are tried again with 512 and so on
        // until some room is left over.
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            // An empty path is how failure is recorded; write then omits the field.
            path.clear();
            break;
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    _processPath = path;

    int result = CRASH_ESUCCESS;
    if (const std::optional<TelemetryCrashProcessInfo> process =
            TelemetryCrashProcessInfo::currentProcessInfo()) {
        _processID = static_cast<std::uint32_t>(process->processID());
        _processName = process->processName();
        _startTime = process->startTime();
        _parentProcessID = static_cast<std::uint32_t>(process->parentProcessID());
        // A parent that cannot be read leaves its name empty, and the rest of the record stands.
        if (const std::optional<TelemetryCrashProcessInfo> parent =
                TelemetryCrashProcessInfo::initWithProcessID(process->parentProcessID()))
            _parentProcessName = parent->processName();
    } else {
        _processID = static_cast<std::uint32_t>(getpid());
        // The record can still be used after this error: the process number is set, and write
        // leaves out the names that are empty.
        result = CRASH_EINVAL;
    }
    // A signal handler on another processor reads the record as it stands now.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return result;
}

void CrashLogWriter::setException(const std::string& name, const std::string& reason,
                                  std::span<const std::uint64_t> returnAddresses) {
    // One record describes one exception. Where assertions are on, a second one ends the process
    // here; elsewhere the first is kept and the second ignored.
    assertHolds(!_hasException, "CrashLogWriter: a second exception set on one record");
    if (_hasException)
        return;
    _exceptionName = name;
    _exceptionReason = reason;
    _exceptionFrames.assign(returnAddresses.begin(), returnAddresses.end());
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Raised last, with a fence on either side, because write looks at this flag before it touches
    // the name, reason and frames. Raising it earlier could let a crash in between report a
    // half-filled exception.
    _hasException = true;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void CrashLogWriter::free() {
    _symbolStrategy = 0;
    _userRequested = false;
    crash_async_memset(_uuid, 0, sizeof _uuid);
    // Swapping with a temporary gives the memory back, whereas clear() would usually keep the
    // capacity.
    for (std::string* text : {&_osVersion, &_osBuild, &_model, &_identifier, &_version, &_processName,
                              &_processPath, &_parentProcessName, &_exceptionName, &_exceptionReason})
        std::string().swap(*text);
    _cpuType = _cpuSubtype = 0;
    _processorCount = _logicalProcessorCount = 0;
    _processID = _parentProcessID = 0;
    _startTime = 0;
    _native = true;
    _hasException = false;
    std::vector<std::uint64_t>().swap(_exceptionFrames);
}

int CrashLogWriter::write(pid_t crashedThread, const crash_async_thread_state* crashedState,
                          const crash_async_image_list& images, crash_async_file& file, const Signal& signal,
                          std::span<const std::uint64_t> crashedFrames) const {
    const unsigned strategy = _symbolStrategy;
    timespec now{};
    // A report without a readable clock carries the time 0 and is still written.
    const std::int64_t timestamp = clock_gettime(CLOCK_REALTIME, &now) == 0 ? now.tv_sec : 0;

    // The signal part, which every report must have, goes last, with room kept for it from the start: a
    // report cut anywhere before its end is refused when read.
    char numberText[16];
    // Sixteen bytes hold the longest numbered text, "#-2147483648", with its terminating zero. The
    // names below may point into these buffers, which must last until the signal part is written.
    char codeText[16];
    const char* name = signalName(signal.number, numberText, sizeof numberText);
    const char* code = signalCodeName(signal.number, signal.code, codeText, sizeof codeText);
    // Run once to find the reserve and twice more when the part is written, so it must depend on
    // nothing that changes in between.
    const auto signalPart = [&](File* to) {
        std::size_t size = packText(to, 1, name) + packText(to, 2, code) + packUInt64(to, 3, signal.address);
        if (signal.hasMachException) {
            size += packMessage(to, 4, [&](File* machOut) {
                // Goes through a signed 64-bit value so that a negative type keeps its sign bits
                // in the unsigned field.
                std::size_t machSize = packUInt64(
                    machOut, 1, static_cast<std::uint64_t>(static_cast<std::int64_t>(signal.machType)));
                for (std::size_t i = 0; i < signal.machCodeCount; ++i)
                    machSize += packUInt64(machOut, 2, signal.machCodes[i]);
                return machSize;
            });
        }
        return size;
    };

    ReportParts parts(file);
    // Without the leading bytes nothing after them could be recognised, so the report is given up
    // at once.
    if (!file.write(kMagic, sizeof kMagic))
        return CRASH_OUTPUT_ERR;
    // Measured with its key and length, since they take room in the file too.
    parts.reserve(packMessage(nullptr, field::kSignal, signalPart));
    // From here on the order decides who gets the room: an earlier part can crowd out a later
    // optional one.
    parts.optional(field::kReportInfo, [&](File* to) {
        return packBool(to, 1, _userRequested) + packBytes(to, 2, _uuid, sizeof _uuid);
    });
    parts.required(field::kSystemInfo, [&](File* to) {
        return packEnum(to, 1, crash_host_platform::kOperatingSystem) + packText(to, 2, _osVersion) +
               packText(to, 5, _osBuild) + packEnum(to, 3, crash_host_platform::kArchitecture) +
               packInt64(to, 4, timestamp);
    });
    parts.optional(field::kMachineInfo, [&](File* to) {
        return (_model.empty() ? 0 : packText(to, 1, _model)) + packProcessor(to, 2, _cpuType, _cpuSubtype) +
               packUInt32(to, 3, _processorCount) + packUInt32(to, 4, _logicalProcessorCount);
    });
    // Written even when both texts are empty, because the part itself is required.
    parts.required(field::kApplicationInfo,
                   [&](File* to) { return packText(to, 1, _identifier) + packText(to, 2, _version); });
    parts.optional(field::kProcessInfo, [&](File* to) {
        // Empty texts are left out, so a reader can tell an unknown name by its absence. The
        // numbers are written in any case.
        return (_processName.empty() ? 0 : packText(to, 1, _processName)) + packUInt32(to, 2, _processID) +
               (_processPath.empty() ? 0 : packText(to, 3, _processPath)) +
               (_parentProcessName.empty() ? 0 : packText(to, 4, _parentProcessName)) +
               packUInt32(to, 5, _parentProcessID) + packBool(to, 6, _native) +
               packUInt64(to, 7, static_cast<std::uint64_t>(_startTime));
    });

    // The crashed thread's frames, walked once for both passes of its message.
    std::uint64_t walked[kMaxFrames];
    // Frames supplied by the caller are preferred, and the walk is only the fallback. `walked`
    // must outlive the span that may point into it, and it takes its full size from the stack this
    // runs on.
    std::span<const std::uint64_t> frames = crashedFrames;
    if (frames.empty() && crashedState)
        frames = std::span<const std::uint64_t>(walked, framesFromState(*crashedState, walked, kMaxFrames));

    // Every thread by number, without gaps: the calling thread only as the crashed one with its state.
    const auto caller = static_cast<pid_t>(syscall(SYS_gettid));
    std::uint32_t threadNumber = 0;
    bool crashedWritten = false;
    // The number moves on even when a thread's part finds no room, so it counts threads met, not
    // threads written.
    const auto writeThread = [&](bool crashed) {
        parts.optional(field::kThreads, [&](File* to) {
            return packThread(to, threadNumber, crashed, crashedState, frames, images, strategy);
        });
        ++threadNumber;
    };
    forEachThread([&](pid_t tid) {
        const bool crashed = tid == crashedThread;
        // The calling thread is busy writing the report, and its present frames say nothing about
        // the crash. It is kept only when it crashed itself and its state was saved.
        if (tid == caller && !(crashed && crashedState))
            return;
        writeThread(crashed);
        crashedWritten = crashedWritten || crashed;
    });
    // Reached when the task directory could not be read, when the crashed thread was not in it, or
    // when the caller crashed without a state. The report still gets an entry marked as crashed.
    if (!crashedWritten)
        writeThread(true);

    ImagesPack imagesPack{&parts, _cpuType, _cpuSubtype};
    // The images follow the threads, so threads have first claim on a small file.
    crash_async_visit_loaded_images(images, &packLoadedImage, &imagesPack);

    if (_hasException) {
        parts.optional(field::kException, [&](File* to) {
            std::size_t size = packText(to, 1, _exceptionName) + packText(to, 2, _exceptionReason);
            // All of these are return addresses, the first included, so each one is looked up a
            // byte back, unlike the crashed thread's first frame.
            for (std::size_t i = 0; i < _exceptionFrames.size() && i < kMaxExceptionFrames; ++i)
                size += packFrame(to, 3, _exceptionFrames[i], true, images, strategy);
            return size;
        });
    }

    // The reserve was kept for the part that follows. If it stayed, a signal part of 60 bytes
    // would be asked to fit into 120.
    parts.reserve(0);
    parts.required(field::kSignal, signalPart);
    // Covers both ways to fail: a required part that did not fit, and a write the file could not
    // carry out. Optional parts left out do not count as failure.
    return parts.cut() || file.failed() ? CRASH_OUTPUT_ERR : CRASH_ESUCCESS;
}
