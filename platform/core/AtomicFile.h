#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The one way this program replaces a file: the bytes go to a temporary file beside the target, are flushed
// to disk, and only then renamed over it, so a crash or a full disk leaves either the old file or the new
// one, never a torn mix.
//
// The temporary of "NAME" is ".NAME.XXXXXX" (six letters or digits), locked by its writer for as long as it
// is written: a temporary nobody holds is what a killed writer left.
class AtomicFile {
public:
    // Returns false and fills `error` (when given) on any failure; the old file is then untouched.
    static bool write(const std::string& path, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);
    static bool write(const std::string& path, const std::string& text, std::string* error = nullptr);

    static constexpr std::uint64_t kNoLimit = UINT64_MAX;

    // Reads a whole file; false when it cannot be opened or read, or is a directory, with errno telling why.
    // A file of more than `maxBytes` is refused by its size before anything of it is read (and one that
    // grows past it while it is read, once it has): false with errno EFBIG and the size in `error` ("N
    // bytes, over the limit of M"), so that a stored file far larger than its kind ever is costs no memory.
    static bool read(const std::string& path, std::string& out, std::string* error = nullptr,
                     std::uint64_t maxBytes = kNoLimit);

    // Removes the temporaries of `path` that killed writers left (of the pattern above and held by no
    // writer, so that another copy of the program saving the same file meanwhile keeps its own), with one
    // log line naming `what` when there were any. Returns how many went. For the stores' start.
    static std::size_t removeStaleTemporaries(const std::string& path, const char* what);
    // The same for every file of `folder` (and of its subfolders when `recursive`): for a store of many
    // files under names it makes up, such as a service kit's folder. Returns how many went.
    static std::size_t removeStaleTemporariesIn(const std::string& folder, const char* what,
                                                bool recursive = false);

    // Removes the file as durably as `write` replaces one: the folder is flushed after it. True when the
    // file is gone, also when it was never there.
    static bool remove(const std::string& path, std::string* error = nullptr);
};

} // namespace platform
