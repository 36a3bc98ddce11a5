#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The one way this program replaces a file: the bytes go to a temporary file beside the target, are flushed
// to disk, and only then renamed over it, so a crash or a full disk leaves either the old file or the new
// one, never a torn mix.
class AtomicFile {
public:
    // Returns false and fills `error` (when given) on any failure; the old file is then untouched.
    static bool write(const std::string& path, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);
    static bool write(const std::string& path, const std::string& text, std::string* error = nullptr);

    // Reads a whole file; false when it cannot be opened or read, or is a directory.
    static bool read(const std::string& path, std::string& out, std::string* error = nullptr);
};

} // namespace platform
