/*
 * Keeps blobs of bytes as files in one cache folder and hands out a property list by which each
 * can be found again. Saving picks an unused name, writes the file, then stamps it and records
 * name, size and time. Restoring and removing both go through attachmentPathOf, which checks the
 * name and compares a fresh stamp with the recorded one before either touches the file. The
 * bookmark holds the name alone, so the folder's path is worked out anew on each call.
 */
#include "sharing/core/SHRAttachment.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::Log;
using platform::PropertyValue;

constexpr const char* kFolder = "SHRAttachmentSaveDir";
const PropertyValue kNothing;

// The file's modification time in nanoseconds, and its size; nothing unless it is a plain file.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
};

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the S_ISREG test even when it points
    // to a plain file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are joined in one integer: 5 s and 20 ns give 5000000020.
    return FileStamp{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// "%f-%i": the time in seconds with six decimals and a random signed 32-bit number.
std::string newFileName() {
    // The generator is shared by all callers and changes with each draw, so draws are made under
    // the mutex.
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::int32_t number = 0;
    {
        std::lock_guard lock(mutex);
        // The upper half of the generator's range turns negative, so at 1700000000.25 s the number
        // -7 gives "1700000000.250000--7".
        number = static_cast<std::int32_t>(random());
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char name[64];
    std::snprintf(name, sizeof name, "%f-%d", now, number);
    return name;
}

// A name of the folder's own: one path component, no way up or elsewhere.
bool isPlainName(const std::string& name) {
    // A NUL is refused because c_str() would end the path there, and the file checked would not be
    // the one named.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::string SHRAttachment::attachmentSaveDirectory() {
    const std::string folder = platform::Paths::cacheDir() + "/" + kFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
        Log::error("sharing: cannot make the attachment folder %s: %s", folder.c_str(), ec.message().c_str());
        return {};
    }
    return folder;
}

std::optional<SHRAttachment::Data> SHRAttachment::saveAttachmentData(std::span<const std::uint8_t> bytes) {
    const std::string folder = attachmentSaveDirectory();
    if (folder.empty())
        return std::nullopt;
    std::string name = newFileName();
    // Draws again while the name is taken, so that the write below does not aim at an existing
    // attachment.
    while (::access((folder + "/" + name).c_str(), F_OK) == 0)
        name = newFileName();
    const std::string path = folder + "/" + name;
    std::string error;
    if (!platform::AtomicFile::write(path, bytes, &error)) {
        Log::error("sharing: cannot save an attachment to %s: %s", path.c_str(), error.c_str());
        return std::nullopt;
    }
    // The stamp is read back from the disk after the write, because a later restore compares
    // against what the file system reports.
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    const PropertyValue bookmark(
        PropertyValue::Dictionary{{"name", name}, {"size", stamp->size}, {"modified", stamp->modified}});
    return bookmark.toBinaryPlist();
}

namespace {

// The path of the bookmark's file when the bookmark is sound and the file is still the one it names.
std::optional<std::string> attachmentPathOf(std::span<const std::uint8_t> bookmark) {
    std::string error;
    const std::optional<PropertyValue> parsed = PropertyValue::fromPlist(bookmark, &error);
    // A failed parse falls back to the empty value, so that damaged data and missing fields are
    // both turned away by the one check below.
    const PropertyValue& root = parsed ? *parsed : kNothing;
    const std::string* name = root["name"].string();
    const PropertyValue& size = root["size"];
    const PropertyValue& modified = root["modified"];
    if (!name || !isPlainName(*name) || size.type() != PropertyValue::Type::Integer ||
        modified.type() != PropertyValue::Type::Integer) {
        // The error text is empty when the list parsed but a field was missing, of the wrong type
        // or not a plain name.
        Log::error("sharing: an attachment bookmark cannot be read%s%s", error.empty() ? "" : ": ",
                   error.c_str());
        return std::nullopt;
    }
    const std::string folder = SHRAttachment::attachmentSaveDirectory();
    if (folder.empty())
        return std::nullopt;
    const std::string path = folder + "/" + *name;
    const std::optional<FileStamp> stamp = stampOf(path);
    // Both must match exactly: a file rewritten at the same size is still refused when its time
    // differs.
    if (!stamp || stamp->size != size.toInteger() || stamp->modified != modified.toInteger()) {
        Log::info("sharing: the attachment %s is gone or has changed", name->c_str());
        return std::nullopt;
    }
    return path;
}

} // namespace

std::optional<SHRAttachment::Data>
SHRAttachment::restoreDataFromAttachmentBookmark(std::span<const std::uint8_t> bookmark) {
    const std::optional<std::string> path = attachmentPathOf(bookmark);
    if (!path)
        return std::nullopt;
    std::string bytes;
    std::string error;
    if (!platform::AtomicFile::read(*path, bytes, &error)) {
        Log::error("sharing: cannot read the attachment %s: %s", path->c_str(), error.c_str());
        return std::nullopt;
    }
    return Data(bytes.begin(), bytes.end());
}

void SHRAttachment::removeAttachment(std::span<const std::uint8_t> bookmark) {
    // A second call with the same bookmark finds no file to stamp and so removes nothing.
    if (const std::optional<std::string> path = attachmentPathOf(bookmark))
        ::unlink(path->c_str());
}
