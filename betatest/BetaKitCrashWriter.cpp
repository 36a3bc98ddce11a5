/*
 * Writes a crash report as one MessagePack stream, straight to a file descriptor and from inside a
 * crash handler, so working memory is the stack and files are reached by plain system calls.
 * bk_open_crash_file lays down the head and stops after the "stacktrace" key; the caller then adds
 * the thread map, the remaining pairs of the crash event and last the session end. MessagePack
 * puts the count before the contents, so each writer must emit exactly what its header promised,
 * even when a source cannot be read. The session id and sequence number come from files in
 * "session_info", which both events read and the crash event advances.
 */
#include "betatest/BetaKitCrashWriter.h"

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_link_map.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/crashasync/crash_async_unwind.h"
#include "analytics/crashasync/crash_frame_walker.h"
#include "analytics/crashasync/crash_host_platform.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BKRemoteLog.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Sizes the frame array on the handler's stack in bk_write_threads; bk_backtrace cuts larger
// capacities down to it.
constexpr std::size_t kMaxFrames = 128;
// Bounds the listed threads. Arrays indexed by thread have one slot more, for a calling thread the
// list did not reach.
constexpr std::size_t kMaxThreads = 512;
// Counts the final zero. Linux thread names have at most 15 characters and the longest suffix, "
// (Thread 512)", has 13, so a key made unique needs 28 of the 31 available.
constexpr std::size_t kThreadKeyBytes = 32;
// Longest session id in bytes, without its final zero; buffers holding one are a byte larger.
constexpr std::size_t kMaxSessionID = 49;

bool sameText(const char* a, const char* b) {
    return crash_async_strcmp(a, b) == 0;
}

void writeKey(int fd, const char* key) {
    bk_fd_write_string(fd, key);
}

// A path in the cache folder: the folder and the parts in order; false when it does not fit.
template <std::size_t N>
bool pathIn(char (&path)[N], const char* folder, std::initializer_list<const char*> parts) {
    std::size_t length = 0;
    // Refuses a part that would leave no byte for the final zero. After a refusal the buffer is
    // not terminated, so callers must use the path only when pathIn returns true.
    const auto add = [&](const char* text) {
        const std::size_t size = bk_string_length(text);
        if (length + size >= N)
            return false;
        crash_async_memcpy(path + length, text, size);
        length += size;
        return true;
    };
    if (!add(folder))
        return false;
    for (const char* part : parts)
        if (!add(part))
            return false;
    path[length] = '\0';
    return true;
}

using PathBuffer = char[bk_crash_context::kPathCapacity + 128];

// An int 32 or a double of a small MessagePack file in "session_info".
bool readSessionDouble(const char* cacheFolder, const char* name, double* value) {
    PathBuffer path;
    if (!pathIn(path, cacheFolder, {"/session_info/", name, ".mpack"}))
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = bk_fd_read_double(fd, value);
    ::close(fd);
    return read;
}

// Writes two keys and two values in either case, because the map header has already counted them.
// A start of 1000 with now at 1060 gives 1000.0 and 60.0; an unknown start gives the integers 0
// and 0.
void writeTimePair(int fd, const char* timeKey, const char* durationKey, bool known, double time,
                   std::int32_t now) {
    writeKey(fd, timeKey);
    known ? bk_fd_write_double(fd, time) : bk_fd_write_int32(fd, 0);
    writeKey(fd, durationKey);
    known ? bk_fd_write_double(fd, now - time) : bk_fd_write_int32(fd, 0);
}

// Carries the result out of the symbol lookup, whose callback receives just a plain pointer.
// `found` tells a symbol that starts at 0 from no symbol at all.
struct SymbolFound {
    bk_line* line = nullptr;
    std::uint64_t start = 0;
    bool found = false;
};

// Symbol callback: appends the name to the line being built, at the spot bk_frame_line has
// reached, and keeps the start address for the distance that follows.
void appendSymbol(std::uint64_t start, const char* name, void* context) {
    auto* found = static_cast<SymbolFound*>(context);
    // ELF symbols carry no leading underscore of their own to take away (C++ names begin "_Z" and stay
    // whole, so that they can be demangled).
    found->line->append(name);
    found->start = start;
    found->found = true;
}

// Returns a pointer into `path`, not a copy: "/usr/lib/libc.so" gives "libc.so", and a path
// without a slash comes back whole.
const char* lastPathComponent(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            last = p + 1;
    return last;
}

// Leaves an empty name when the thread has ended or its file cannot be read, which bk_thread_key
// turns into "Thread <index>". `capacity` must be at least 1.
void readThreadName(pid_t thread, char* name, std::size_t capacity) {
    name[0] = '\0';
    bk_line path;
    path.append("/proc/self/task/");
    path.appendDecimal(static_cast<std::uint64_t>(thread));
    path.append("/comm");
    const int fd = ::open(path.text, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t got = 0;
    do {
        got = ::read(fd, name, capacity - 1);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
    // The kernel ends the name with a newline, which must not become part of the map key.
    while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == '\0'))
        --length;
    name[length] = '\0';
}

} // namespace

// -- bk_line
// -----------------------------------------------------------------------------------------------------

void bk_line::append(const char* bytes, std::size_t count) {
    // `length` never passes kCapacity - 1, so this subtraction cannot wrap and a full line simply
    // takes nothing more.
    const std::size_t room = kCapacity - 1 - length;
    const std::size_t kept = count < room ? count : room;
    crash_async_memcpy(text + length, bytes, kept);
    length += kept;
    text[length] = '\0';
}

void bk_line::append(const char* string) {
    append(string, bk_string_length(string));
}

void bk_line::appendPadded(const char* string, std::size_t width) {
    // The width is measured from where this column starts, not from the start of the line, so
    // columns can follow one another. A longer text gets no blank after it.
    const std::size_t start = length;
    append(string);
    while (length - start < width && length < kCapacity - 1)
        text[length++] = ' ';
    text[length] = '\0';
}

void bk_line::appendDecimal(std::uint64_t value) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    std::size_t count = 0;
    // Digits come out lowest first and are appended backwards: 407 is stored as 7, 0, 4. The test
    // at the end lets zero still give one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        append(&digits[--count], 1);
}

void bk_line::appendHex(std::uint64_t value, unsigned digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Takes four bits at a time from the top: 0x1f with 4 digits gives "001f". Bits above the
    // requested digits are dropped, and `digits` may be at most 16 for the shift to stay defined.
    for (unsigned i = digits; i > 0; --i)
        append(&kHex[(value >> (4 * (i - 1))) & 0xf], 1);
}

void bk_line::clear() {
    length = 0;
    text[0] = '\0';
}

// -- lines
// -------------------------------------------------------------------------------------------------------

void bk_append_architecture(bk_line* line, std::uint32_t cpuType, std::uint32_t cpuSubtype) {
    struct Name {
        std::uint32_t type;
        std::uint32_t subtype;
        const char* name;
    };
    // Both numbers must match. A pair outside the table is written as numbers, so type 12 with
    // subtype 13 gives "12,13".
    static constexpr Name kNames[] = {
        {12, 0, "arm"},      {12, 5, "armv4t"},       {12, 6, "armv6"},
        {12, 7, "armv5tej"}, {12, 8, "armxscale"},    {12, 9, "armv7"},
        {12, 11, "armv7s"},  {0x100000c, 0, "arm64"}, {0x1000007, 3, "x86_64"},
    };
    for (const Name& known : kNames) {
        if (known.type == cpuType && known.subtype == cpuSubtype) {
            line->append(known.name);
            return;
        }
    }
    line->appendDecimal(cpuType);
    line->append(",");
    line->appendDecimal(cpuSubtype);
}

void bk_image_line(const crash_async_image& image, std::uint32_t cpuType, std::uint32_t cpuSubtype,
                   bk_line* line) {
    line->clear();
    line->append("0x");
    line->appendHex(image.base, 16);
    line->append(" - 0x");
    line->appendHex(image.base + image.size, 16);
    line->append(" ");
    line->append(lastPathComponent(image.name));
    line->append(" ");
    bk_append_architecture(line, cpuType, cpuSubtype);
    line->append("  <");
    // The stored length is not relied on beyond the array's size, so a larger one cannot make the
    // loop read past buildId.
    const std::size_t idBytes = image.buildIdLength < crash_async_image::kMaxBuildId
                                    ? image.buildIdLength
                                    : crash_async_image::kMaxBuildId;
    for (std::size_t i = 0; i < idBytes; ++i)
        line->appendHex(image.buildId[i], 2);
    line->append("> ");
    line->append(image.name);
}

void bk_frame_line(std::uint32_t index, std::uint64_t address, const crash_async_image_list* images,
                   bk_line* line) {
    line->clear();
    // The number gets a line of its own first, because appendPadded takes text. Index 7 fills its
    // column as "7" and three blanks.
    bk_line number;
    number.appendDecimal(index);
    line->appendPadded(number.text, 4);
    crash_async_image image;
    const bool inImage = images && images->imageForAddress(address, &image);
    char name[36] = {};
    if (inImage) {
        const char* file = lastPathComponent(image.name);
        // Cut to 35 characters in a column of 36, so at least one blank stands before the address.
        // The zeroed buffer supplies the terminator.
        crash_async_memcpy(name, file, bk_string_length(file) < 35 ? bk_string_length(file) : 35);
    }
    line->appendPadded(name, 36);
    line->append("0x");
    line->appendHex(address, 16);
    line->append(" ");
    // The lookup is skipped outside any image. When it finds nothing, a blank stands in the
    // symbol's place.
    SymbolFound found{line};
    if (!inImage || crash_async_find_symbol(*images, address, CRASH_SYMBOL_STRATEGY_SYMBOL_TABLE,
                                            &appendSymbol, &found) != CRASH_ESUCCESS)
        line->append(" ");
    line->append(" + ");
    // The base matches what was printed: the symbol's start, else the image's start, else 0.
    // Address 0x1000 outside any image therefore ends in " + 4096".
    const std::uint64_t from = found.found ? found.start : inImage ? image.base : 0;
    line->appendDecimal(address - from);
}

void bk_thread_key(const char* name, const char* processName, std::size_t index, bool mainThread,
                   bk_line* key) {
    key->clear();
    // A new thread inherits its creator's name, so the process name on a thread other than the
    // main one says nothing and gives way to the index.
    if (name && name[0] != '\0' && (mainThread || !sameText(name, processName))) {
        key->append(name);
        return;
    }
    key->append("Thread ");
    key->appendDecimal(index);
}

// -- files
// -------------------------------------------------------------------------------------------------------

void bk_write_session_pairs(int fd, const char* cacheFolder, const char* type, std::uint32_t pairs,
                            char* sessionID, std::size_t capacity) {
    // Taken once, so that the timestamp and both durations of one event refer to the same moment.
    const auto now = static_cast<std::int32_t>(::time(nullptr));
    bk_fd_write_map_header(fd, pairs);
    writeKey(fd, "timestamp");
    bk_fd_write_int32(fd, now);
    writeKey(fd, "type");
    bk_fd_write_string(fd, type);

    char id[kMaxSessionID + 1] = {};
    std::int64_t idLength = -1;
    PathBuffer path;
    if (pathIn(path, cacheFolder, {"/session_info/last_session_id.mpack"})) {
        const int idFile = ::open(path, O_RDONLY | O_CLOEXEC);
        if (idFile >= 0) {
            idLength = bk_fd_read_raw(idFile, id, kMaxSessionID);
            ::close(idFile);
        }
    }
    // A failed read becomes an empty id, so the key still gets a value and id[idLength] stays a
    // valid index.
    if (idLength < 0) {
        idLength = 0;
        id[0] = '\0';
    }
    id[idLength] = '\0';
    // An id that is not a plain file name names no file of ours.
    bool plain = idLength > 0;
    // A slash would lead the path into another folder, and a zero inside the id would end it early
    // and name a different file.
    for (std::int64_t i = 0; i < idLength; ++i)
        plain = plain && id[i] != '/' && id[i] != '\0';
    writeKey(fd, "session_id");
    bk_fd_write_raw(fd, id, static_cast<std::size_t>(idLength));

    std::int32_t sequence = -1;
    bool sequenceRead = false;
    PathBuffer sequencePath;
    if (plain && pathIn(sequencePath, cacheFolder, {"/session_info/", id, ".seq.mpack"})) {
        const int sequenceFile = ::open(sequencePath, O_RDONLY | O_CLOEXEC);
        if (sequenceFile >= 0) {
            sequenceRead = bk_fd_read_int32(sequenceFile, &sequence);
            ::close(sequenceFile);
        }
    }
    // A failed read may have touched the variable, so the value for "unreadable" is set again.
    if (!sequenceRead)
        sequence = -1;
    writeKey(fd, "sequence_number");
    bk_fd_write_int32(fd, sequence);

    double start = 0;
    const bool startRead = readSessionDouble(cacheFolder, "last_session_start_time", &start);
    writeTimePair(fd, "start_time", "duration", startRead, start, now);
    double fragment = 0;
    const bool fragmentRead = readSessionDouble(cacheFolder, "last_session_fragment_start_time", &fragment);
    writeTimePair(fd, "fragment_start_time", "fragment_duration", fragmentRead, fragment, now);

    // Runs after this event's number is written. With 7 in the file, the crash event carries 7 and
    // leaves 8, and the session end then carries 8 and leaves it there. sequenceRead also
    // guarantees that sequencePath was filled in.
    if (sequenceRead && !sameText(type, "session_end")) {
        const int sequenceFile = ::open(sequencePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (sequenceFile >= 0) {
            bk_fd_write_int32(sequenceFile, sequence + 1);
            ::close(sequenceFile);
        }
    }
    if (capacity > 0) {
        const std::size_t kept = static_cast<std::size_t>(idLength) < capacity - 1
                                     ? static_cast<std::size_t>(idLength)
                                     : capacity - 1;
        crash_async_memcpy(sessionID, id, kept);
        sessionID[kept] = '\0';
    }
}

int bk_open_crash_file(const char* path, const bk_crash_context& context) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The head of every upload, as the event queue keeps it; one it cannot copy is written bare, so that
    // the file is still one whole map.
    std::size_t copied = 0;
    // The start data already opens the outer map and counts "events" among its pairs, so its bytes
    // are copied unchanged and the "events" key below continues that map.
    PathBuffer startData;
    if (pathIn(startData, context.cacheFolder,
               {"/", BKEventManager::kFolderName, "/", BKEventManager::kStartDataName})) {
        const int source = ::open(startData, O_RDONLY | O_CLOEXEC);
        if (source >= 0) {
            std::uint8_t piece[512];
            for (;;) {
                const ssize_t got = ::read(source, piece, sizeof piece);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0 || !bk_fd_write_all(fd, piece, static_cast<std::size_t>(got)))
                    break;
                copied += static_cast<std::size_t>(got);
            }
            ::close(source);
        }
    }
    if (copied == 0) {
        // A MessagePack map header with a 32-bit big-endian count of 4: the three pairs written
        // here and "events", which both branches share.
        const std::uint8_t head[] = {0xdf, 0, 0, 0, 4};
        bk_fd_write_all(fd, head, sizeof head);
        writeKey(fd, "bundle_info");
        bk_fd_write_map_header(fd, 0);
        writeKey(fd, "device_info");
        bk_fd_write_map_header(fd, 0);
        writeKey(fd, "sdk_version");
        bk_fd_write_string(fd, BKEventManager::kSdkVersion);
    }
    writeKey(fd, "events");
    // The crash event and the session end; the file is whole only after bk_write_session_end has
    // written the second.
    bk_fd_write_array_header(fd, 2);
    char id[kMaxSessionID + 1];
    // Eight session pairs plus "stacktrace", "crashtype", the signal or exception,
    // "register_state" and "image_list" make 13. The caller writes the values and keys still owed
    // after this function returns.
    bk_write_session_pairs(fd, context.cacheFolder, "crash", 13, id, sizeof id);
    writeKey(fd, "stacktrace");
    return fd;
}

// Reads the directory by system call because opendir may allocate memory, which a signal handler
// must not do. Returns 0 when the folder cannot be opened.
std::size_t bk_list_threads(pid_t* threads, std::size_t capacity) {
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Mirrors the kernel's linux_dirent64 record: the name starts at byte 19, directly after the
    // type, and runs on past the declared single character.
    struct Entry {
        std::uint64_t inode;
        std::int64_t offset;
        std::uint16_t length;
        std::uint8_t type;
        char name[1];
    };
    alignas(8) char buffer[2048];
    std::size_t count = 0;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            // A record of length 0 would keep `at` in place and loop forever.
            if (entry->length == 0)
                break;
            at += entry->length;
            pid_t id = 0;
            // Drops "." and "..", as their first character is no digit. "1234" builds up as 1, 12,
            // 123, 1234.
            bool number = entry->name[0] != '\0';
            for (const char* c = entry->name; *c && number; ++c) {
                number = *c >= '0' && *c <= '9';
                id = id * 10 + (*c - '0');
            }
            if (number && count < capacity)
                threads[count++] = id;
        }
    }
    ::close(fd);
    return count;
}

std::size_t bk_backtrace(const crash_async_thread_state& start, const crash_async_image_list* images,
                         std::uint64_t* addresses, std::size_t capacity) {
    (void)images;
    if (capacity > kMaxFrames)
        capacity = kMaxFrames;
    // The crash reporter's walk: the unwind tables through code without frame pointers (the C library's
    // abort, for one), frame pointers only inside the thread's stack.
    const std::size_t count = crash_async_unwind_from_signal(start, addresses, capacity);
    // Past the first frame every address is where a call returns to: one byte back is the call.
    for (std::size_t i = 1; i < count; ++i)
        addresses[i] -= 1;
    return count;
}

void bk_write_frames(int fd, const std::uint64_t* addresses, std::size_t count,
                     const crash_async_image_list* images) {
    bk_fd_write_array_header(fd, static_cast<std::uint32_t>(count));
    bk_line line;
    for (std::size_t i = 0; i < count; ++i) {
        bk_frame_line(static_cast<std::uint32_t>(i), addresses[i], images, &line);
        bk_fd_write_raw(fd, line.text, line.length);
    }
}

void bk_write_threads(int fd, const bk_crash_context& context, const std::uint64_t* addresses,
                      std::size_t count, const crash_async_thread_state* start) {
    pid_t threads[kMaxThreads + 1];
    std::size_t threadCount = bk_list_threads(threads, kMaxThreads);
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    // An index equal to the count means "not found". If the thread is then appended, it lands at
    // that very index, so selfIndex is right in both cases.
    std::size_t selfIndex = threadCount;
    for (std::size_t i = 0; i < threadCount; ++i)
        if (threads[i] == self)
            selfIndex = i;
    if (selfIndex == threadCount)
        threads[threadCount++] = self;

    // Keys are unique, so that no thread hides another in the map: a name an earlier thread took gets the
    // thread's index after it.
    char keys[kMaxThreads + 1][kThreadKeyBytes];
    const pid_t process = ::getpid();
    bk_line key;
    for (std::size_t i = 0; i < threadCount; ++i) {
        char name[kThreadKeyBytes];
        readThreadName(threads[i], name, sizeof name);
        bk_thread_key(name, context.processName, i, threads[i] == process, &key);
        // A second "worker" at index 7 becomes "worker (Thread 7)". The comparison uses the stored
        // keys, so the earlier ones must be complete first.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (sameText(keys[earlier], key.text)) {
                key.append(" (Thread ");
                key.appendDecimal(i);
                key.append(")");
                break;
            }
        }
        const std::size_t kept = key.length < kThreadKeyBytes - 1 ? key.length : kThreadKeyBytes - 1;
        crash_async_memcpy(keys[i], key.text, kept);
        keys[i][kept] = '\0';
    }

    // One pair more than there are threads, for "primary_thread", whose value repeats the key
    // under which the crashing thread's frames are found.
    bk_fd_write_map_header(fd, static_cast<std::uint32_t>(threadCount + 1));
    writeKey(fd, "primary_thread");
    bk_fd_write_string(fd, keys[selfIndex]);
    std::uint64_t walked[kMaxFrames];
    for (std::size_t i = 0; i < threadCount; ++i) {
        writeKey(fd, keys[i]);
        if (i != selfIndex) {
            bk_fd_write_nil(fd);
            continue;
        }
        // Frames handed in are written as they are, without the one-byte step back of
        // bk_backtrace. The walk from `start` is used only when none were given.
        const std::uint64_t* frames = addresses;
        std::size_t frameCount = addresses ? (count < kMaxFrames ? count : kMaxFrames) : 0;
        if (frameCount == 0 && start) {
            frameCount = bk_backtrace(*start, context.images, walked, kMaxFrames);
            frames = walked;
        }
        if (frameCount == 0)
            bk_fd_write_nil(fd);
        else
            bk_write_frames(fd, frames, frameCount, context.images);
    }
}

void bk_write_registers(int fd, const crash_async_thread_state* state, const std::uint64_t exception[3]) {
    if (!state || state->cpuType() == 0) {
        bk_fd_write_map_header(fd, 0);
        return;
    }
    // Counted first because the header needs the number of pairs; the loop below must skip by the
    // same test. With 17 valid registers the header says 20.
    std::uint32_t valid = 0;
    for (std::size_t i = 0; i < state->registerCount(); ++i)
        valid += state->hasRegister(i) ? 1 : 0;
    const bool wide = state->registerWidth() == 8;
    const auto writeValue = [&](std::uint64_t value) {
        wide ? bk_fd_write_uint64(fd, value) : bk_fd_write_uint32(fd, static_cast<std::uint32_t>(value));
    };
    bk_fd_write_map_header(fd, valid + 3);
    for (std::size_t i = 0; i < state->registerCount(); ++i) {
        if (!state->hasRegister(i))
            continue;
        writeKey(fd, state->registerName(i));
        writeValue(state->getRegister(i));
    }
    static constexpr const char* kExceptionKeys[3] = {"exception", "fsr", "far"};
    for (std::size_t i = 0; i < 3; ++i) {
        writeKey(fd, kExceptionKeys[i]);
        // Without exception values the three keys are still written, as zeros, since the header
        // counts them.
        writeValue(exception ? exception[i] : 0);
    }
}

void bk_write_images(int fd, const crash_async_image_list* images) {
    if (!images) {
        bk_fd_write_array_header(fd, 0);
        return;
    }
    // The images the dynamic linker holds at the crash, a library opened after take-off included: counted
    // for the array's header, then written.
    std::uint32_t count = 0;
    crash_async_visit_loaded_images(
        *images,
        [](const crash_async_image&, void* counted) {
            ++*static_cast<std::uint32_t*>(counted);
            return true;
        },
        &count);
    bk_fd_write_array_header(fd, count);
    struct Writing {
        int fd;
        std::uint32_t left;
        bk_line line;
    } writing{fd, count, {}};
    crash_async_visit_loaded_images(
        *images,
        [](const crash_async_image& image, void* context) {
            auto* w = static_cast<Writing*>(context);
            // Libraries may be loaded between the two visits; images beyond the announced count
            // are left out so that the array keeps its length.
            if (w->left == 0)
                return false;
            --w->left;
            bk_image_line(image, static_cast<std::uint32_t>(crash_host_platform::kCpuType),
                          static_cast<std::uint32_t>(crash_host_platform::kCpuSubtype), &w->line);
            bk_fd_write_raw(w->fd, w->line.text, w->line.length);
            return true;
        },
        &writing);
    // The count is written: a map that shrank meanwhile is padded, so that the file stays whole.
    for (; writing.left > 0; --writing.left)
        bk_fd_write_string(fd, "");
}

void bk_write_session_end(int fd, const char* cacheFolder) {
    char id[kMaxSessionID + 1] = {};
    // The eight session pairs and "log" make nine.
    bk_write_session_pairs(fd, cacheFolder, "session_end", 9, id, sizeof id);
    writeKey(fd, "log");
    // Remembers where the log value starts, so that a partial copy can be cut off and replaced by
    // an empty array at the same place.
    const off_t before = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    std::uint64_t written = 0;
    if (id[0] != '\0' && bk_remote_log_copy_to_fd(cacheFolder, id, fd, true, &written)) {
        // Marked only after the whole log is in the crash file; a failed copy leaves both the log
        // and the session file unmarked.
        bk_remote_log_mark_sent(cacheFolder, id);
        PathBuffer sessionFile;
        if (pathIn(sessionFile, cacheFolder, {"/session_info/", id, ".session.mpack"}))
            bk_mark_sent(sessionFile);
        return;
    }
    // A copy cut short leaves nothing of itself behind.
    if (before >= 0 && ::lseek(fd, before, SEEK_SET) == before)
        (void)::ftruncate(fd, before);
    bk_fd_write_array_header(fd, 0);
}

bool bk_mark_sent(const char* path) {
    // Opened without creating or truncating: a missing file gives false, and the bytes after the
    // first five keep their contents.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    static constexpr char kMarker[5] = {'s', 'e', 'n', 't', '\0'};
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < sizeof kMarker) {
        // Writes at an explicit offset, so a short write resumes where it stopped: after 2 bytes,
        // the next call writes the last 3 at offset 2.
        const ssize_t wrote = ::pwrite(fd, kMarker + done, sizeof kMarker - done, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        done += ok ? static_cast<std::size_t>(wrote) : 0;
    }
    ::close(fd);
    return ok;
}

bool bk_is_unsent(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char head[5] = {};
    std::size_t done = 0;
    while (done < sizeof head) {
        const ssize_t got = ::read(fd, head + done, sizeof head - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // All five bytes must have been read, so a file shorter than the marker counts as unsent.
    return !(done == sizeof head && head[0] == 's' && head[1] == 'e' && head[2] == 'n' && head[3] == 't' &&
             head[4] == '\0');
}
