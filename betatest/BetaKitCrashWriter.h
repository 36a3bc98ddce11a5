#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

class crash_async_image_list;
class crash_async_thread_state;
struct crash_async_image;

// The crash file, "backtrace.mpack" in the SDK folder, written from inside a crash handler: everything
// here is async-signal-safe (plain system calls, stack memory, no lock, no allocation) and goes on when an
// earlier write failed. The file is a whole sessions upload, as a queue file is:
//
//     the start data (a map of 4 pairs: "bundle_info", "device_info", "sdk_version", then "events")
//     "events" [ crash event (13 pairs), session end (9 pairs) ]
//
// The crash event: the eight session pairs, "stacktrace" (the threads), "crashtype" ("signal" or
// "exception"), "signal" (its name) or "exception" (its reason), "register_state" and "image_list". The
// session end: the eight session pairs and "log" (the session's remote log, or an empty array).

// A line of text in a fixed buffer; what does not fit is cut, and the text stays zero-terminated.
struct bk_line {
    static constexpr std::size_t kCapacity = 1280;
    char text[kCapacity] = {};
    std::size_t length = 0;

    void append(const char* string);
    void append(const char* bytes, std::size_t count);
    // Padded with blanks to `width` (nothing is cut to fit the width).
    void appendPadded(const char* string, std::size_t width);
    void appendDecimal(std::uint64_t value);
    // Lower-case, zero-padded to `digits`.
    void appendHex(std::uint64_t value, unsigned digits);
    void clear();
};

// The processor's name: the phone table ("arm", "armv7", "arm64"...), "x86_64", or "type,subtype".
void bk_append_architecture(bk_line* line, std::uint32_t cpuType, std::uint32_t cpuSubtype);
// "0x<base> - 0x<end> <file name> <architecture>  <<build-id>> <path>", addresses in 16 digits.
void bk_image_line(const crash_async_image& image, std::uint32_t cpuType, std::uint32_t cpuSubtype,
                   bk_line* line);
// "<index, 4 columns><image file name, 36 columns>0x<address> <symbol> + <distance>": the symbol as the
// image names it, a library opened after installation by its exported functions (a blank when none holds
// the address; the distance is then from the image's start, or the address itself outside any image).
void bk_frame_line(std::uint32_t index, std::uint64_t address, const crash_async_image_list* images,
                   bk_line* line);
// A thread's key in the thread map: its own name, or "Thread <index>" for a thread that has none (no name,
// or, but for the main thread, the name every thread inherits from the process).
void bk_thread_key(const char* name, const char* processName, std::size_t index, bool mainThread,
                   bk_line* key);

// What the writers read, set before a crash can happen.
struct bk_crash_context {
    static constexpr std::size_t kPathCapacity = 1024;
    char cacheFolder[kPathCapacity] = {};
    char processName[16] = {};
    const crash_async_image_list* images = nullptr;
};

// The eight session pairs under a map header of `pairs`, from the "session_info" files: "timestamp" (now),
// "type", "session_id", "sequence_number" (-1 when unreadable), "start_time", "duration",
// "fragment_start_time", "fragment_duration" (an unreadable start time gives 0 and 0). Any type but
// "session_end" moves the sequence file on by one, so that the event has a number of its own. The session
// id read is copied to `sessionID` (zero-terminated; empty when none).
void bk_write_session_pairs(int fd, const char* cacheFolder, const char* type, std::uint32_t pairs,
                            char* sessionID, std::size_t capacity);
// Creates (truncating) the crash file and writes everything up to the crash event's "stacktrace" key;
// the descriptor, or -1.
int bk_open_crash_file(const char* path, const bk_crash_context& context);
// The thread map under "stacktrace": "primary_thread" first, then every thread of the process in the
// kernel's order; the calling thread's frames are `addresses` when there are any, else the walk from
// `start` (null: none); other threads have nil.
void bk_write_threads(int fd, const bk_crash_context& context, const std::uint64_t* addresses,
                      std::size_t count, const crash_async_thread_state* start);
// An array of frame lines.
void bk_write_frames(int fd, const std::uint64_t* addresses, std::size_t count,
                     const crash_async_image_list* images);
// The registers by name, then "exception", "fsr" and "far"; 64-bit values on a 64-bit host. An empty map
// without a state.
void bk_write_registers(int fd, const crash_async_thread_state* state, const std::uint64_t exception[3]);
// The images the dynamic linker holds at the moment of the crash, in its order, each as `images` listed it
// at installation when it did (else as memory shows it); an empty array without a list.
void bk_write_images(int fd, const crash_async_image_list* images);
// The session end; a log it copied marks the session's log and session file sent.
void bk_write_session_end(int fd, const char* cacheFolder);

// Up to `capacity` return addresses (each minus one, so that it names the call) walked from `start`,
// which counts as the first frame with its own program counter. At most 128 are kept.
std::size_t bk_backtrace(const crash_async_thread_state& start, const crash_async_image_list* images,
                         std::uint64_t* addresses, std::size_t capacity);
// The process's threads from /proc/self/task, read with getdents64: up to `capacity` ids.
std::size_t bk_list_threads(pid_t* threads, std::size_t capacity);

// The marker of a crash file posted by an older build: "sent" and a zero over the first five bytes.
bool bk_mark_sent(const char* path);
// True unless the file's first five bytes are the marker (a file that cannot be read counts as unsent).
bool bk_is_unsent(const char* path);
