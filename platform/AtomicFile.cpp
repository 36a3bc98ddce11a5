/*
 * Replaces and reads whole files, reporting failures as text built from errno. A write goes
 * through a temporary file in the target's own folder, is flushed, and takes the target's name by
 * rename as the last step that can fail. Until that rename the target is untouched, and the
 * failure paths after the temporary file exists unlink it.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads errno, so it must run before another call can change it.
void setError(std::string* error, const std::string& what, const std::string& path) {
    if (error)
        *error = what + " '" + path + "': " + std::strerror(errno);
}

// write may take fewer bytes than asked: of 10 bytes it may take 4, and the loop then sends the
// other 6. A signal before any byte was written (EINTR) is retried.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool AtomicFile::write(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    // The result is ignored here: if the folder is still missing, mkstemp fails below and reports
    // why.
    fs::create_directories(folder, ec);

    // The temporary file shares the target's folder because rename cannot cross filesystems.
    std::string tempName = ".";
    tempName.append(target.filename().string()).append(".XXXXXX");
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        setError(error, "cannot create a temporary file for", path);
        return false;
    }
    // mkstemp makes the file 0600; the replaced file keeps the mode it had, or gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    const bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close and unlink may overwrite errno, so the cause is kept for the message.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        setError(error, "cannot write", path);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        setError(error, "cannot replace", path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lives in the folder: flush it too, or a power cut can still lose the new name.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool AtomicFile::write(const std::string& path, const std::string& text, std::string* error) {
    return write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool AtomicFile::read(const std::string& path, std::string& out, std::string* error) {
    // A folder opens as a stream that reads as empty; say what it is instead.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // Set by hand, since setError takes its reason from errno.
        errno = EISDIR;
        setError(error, "cannot read", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "cannot open", path);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        setError(error, "cannot read", path);
        return false;
    }
    // Assigned last, so a failed read leaves the caller's string as it was.
    out = std::move(buffer).str();
    return true;
}

} // namespace platform
