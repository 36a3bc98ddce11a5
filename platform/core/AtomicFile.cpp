#include "platform/core/AtomicFile.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

void setError(std::string* error, const std::string& what, const std::string& path) {
    if (error)
        *error = what + " '" + path + "': " + std::strerror(errno);
}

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

// A temporary of this program's own pattern: "." NAME "." and mkstemp's six letters or digits.
bool isTemporaryOf(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::string temporaryPrefix(const std::filesystem::path& target) {
    std::string prefix(1, '.');
    prefix.append(target.filename().string()).push_back('.');
    return prefix;
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A name added or taken away lives in the folder: flush it too, or a power cut can still undo the change.
void flushFolder(const std::filesystem::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

bool AtomicFile::write(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = folderOf(target);
    std::error_code ec;
    fs::create_directories(folder, ec);

    // The temporary is locked while it is written, so that a start-up's sweep leaves it alone. A sweep that
    // took it between its creation and the lock has removed it: then a new one is made.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        temp = (folder / temporaryPrefix(target).append("XXXXXX")).string();
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            break;
        struct stat made {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 && made.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        setError(error, "cannot create a temporary file for", path);
        return false;
    }
    // mkstemp makes the file 0600; the replaced file keeps the mode it had, or gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    const bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!written) {
        const int savedErrno = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        errno = savedErrno;
        setError(error, "cannot write", path);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int savedErrno = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        errno = savedErrno;
        setError(error, "cannot replace", path);
        return false;
    }
    ::close(fd);
    flushFolder(folder);
    return true;
}

bool AtomicFile::write(const std::string& path, const std::string& text, std::string* error) {
    return write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool AtomicFile::read(const std::string& path, std::string& out, std::string* error, std::uint64_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", path);
        return false;
    }
    const auto refuse = [&](const std::string& size) {
        ::close(fd);
        errno = EFBIG;
        if (error)
            *error = size + " bytes, over the limit of " + std::to_string(maxBytes);
        return false;
    };
    // A folder opens, and reading it fails with EISDIR.
    struct stat st {};
    const std::uint64_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (expected > maxBytes)
        return refuse(std::to_string(expected));
    // One byte past the limit is as far as a file that grows, or is no regular file, is read.
    const std::uint64_t ceiling = maxBytes < kNoLimit ? maxBytes + 1 : kNoLimit;
    std::string bytes(static_cast<std::size_t>(expected) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > maxBytes)
                return refuse("more than " + std::to_string(maxBytes));
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() * 2, ceiling)));
        }
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int savedErrno = errno;
            ::close(fd);
            errno = savedErrno;
            setError(error, "cannot read", path);
            return false;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(size);
    out = std::move(bytes);
    return true;
}

namespace {

// Removes the candidates that no writer holds; how many went.
std::size_t removeUnheldTemporaries(const std::vector<std::string>& candidates) {
    std::size_t removed = 0;
    for (const std::string& candidate : candidates) {
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A regular file that no writer holds, still under its name: a writer holds its temporary until it
        // is renamed, and one locked after its rename is the file itself.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(candidate.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev && ::unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void logRemovedTemporaries(const char* what, const std::string& path, std::size_t removed,
                           const char* where) {
    if (removed > 0)
        Log::warning("%s %s: removed %zu temporar%s that a save cut short left %s", what, path.c_str(),
                     removed, removed == 1 ? "y" : "ies", where);
}

// Any temporary of the pattern: "." NAME "." and six letters or digits, NAME not empty.
bool isAnyTemporary(const std::string& name) {
    if (name.size() < 9 || name.front() != '.')
        return false;
    const std::size_t dot = name.size() - 7;
    return name[dot] == '.' && isTemporaryOf(name, name.substr(0, dot + 1));
}

} // namespace

std::size_t AtomicFile::removeStaleTemporaries(const std::string& path, const char* what) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = temporaryPrefix(target);
    std::vector<std::string> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryOf(it->path().filename().string(), prefix))
            candidates.push_back(it->path().string());
    const std::size_t removed = removeUnheldTemporaries(candidates);
    logRemovedTemporaries(what, path, removed, "beside it");
    return removed;
}

std::size_t AtomicFile::removeStaleTemporariesIn(const std::string& folder, const char* what,
                                                 bool recursive) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    std::error_code ec;
    const auto consider = [&](const fs::directory_entry& entry) {
        std::error_code statError;
        if (entry.is_regular_file(statError) && isAnyTemporary(entry.path().filename().string()))
            candidates.push_back(entry.path().string());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    }
    const std::size_t removed = removeUnheldTemporaries(candidates);
    logRemovedTemporaries(what, folder, removed, "in it");
    return removed;
}

bool AtomicFile::remove(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT)
            return true;
        setError(error, "cannot remove", path);
        return false;
    }
    flushFolder(folderOf(path));
    return true;
}

} // namespace platform
