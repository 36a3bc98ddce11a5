/*
 * Keeps a dictionary in memory in step with a property-list file that other processes may also
 * write. Edits go at once into what readers see and into a pending list; synchronising rereads the
 * file, lays the pending edits over it and writes the result. A reread compares the raw bytes with
 * those last seen and, where they differ, works out which keys changed. Paths that touch the file
 * take the file lock first and the mutex second, and post notifications after both are released.
 */
#include "platform/core/CloudStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistCodec.h"
#include "platform/core/PlistFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Another copy of the game may be merging at the same moment; the lock makes read-merge-write one step.
class FileLock {
public:
    // The lock sits on a separate file because saving renames a new file over the store, and a
    // lock on the replaced file would no longer keep others out. flock ties the lock to this open
    // descriptor, so a second FileLock on the same path blocks even in the same thread: they must
    // not be nested.
    explicit FileLock(const std::string& path)
        : _fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (_fd >= 0)
            ::flock(_fd, LOCK_EX);
    }
    ~FileLock() {
        if (_fd >= 0)
            ::close(_fd); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int _fd;
};

// Pending {a: 9, b: removed} over {a: 1, b: 2, c: 3} gives {a: 9, c: 3}; removing an absent key
// changes nothing.
void applyEdits(PropertyValue::Dictionary& values,
                const std::map<std::string, std::optional<PropertyValue>, std::less<>>& pending) {
    for (const auto& [key, value] : pending) {
        if (value)
            values.insert_or_assign(key, *value);
        else
            values.erase(key);
    }
}

} // namespace

CloudStore& CloudStore::defaultStore() {
    static CloudStore store(Paths::cloudDir() + "/cloud.plist", NotificationCenter::defaultCenter());
    return store;
}

CloudStore::CloudStore(std::string path, NotificationCenter& center)
    : _path(std::move(path)), _center(center) {
    {
        FileLock lock(_path);
        AtomicFile::removeStaleTemporaries(_path, "cloud store file");
        std::lock_guard guard(_mutex);
        readAndAbsorb();
    }
    _activeObserver = _center.observe(NotificationCenter::kDidBecomeActive,
                                      [this](const Notification&) { checkForExternalChanges(); });
}

std::optional<CloudStore::External> CloudStore::readAndAbsorb() {
    std::string bytes;
    std::string why;
    if (AtomicFile::read(_path, bytes, &why, kMaxFileBytes))
        return absorb(bytes, true, false);
    // Relies on errno as the read left it, so no other call may come between the two.
    if (errno == EFBIG) {
        // Far larger than any store: damage, kept aside without being read.
        _writeBlocked = PlistFile::setAside(_path, "cloud store file", why).load == PlistFile::Load::Stuck;
        return absorb({}, false, true);
    }
    struct stat st {};
    if (::stat(_path.c_str(), &st) != 0 && errno == ENOENT)
        return absorb({}, false, false);
    // There but unreadable: taken for absent, it would be written over at the next synchronise. One that
    // its permissions keep from being read stays where it is and is not written over while it cannot be
    // read; one of another fault (an I/O error, a directory) is kept aside like a damaged file.
    PropertyValue::Dictionary content;
    const PlistFile::Result result = PlistFile::load(_path, content, "cloud store file");
    // The load can succeed where the first read failed, if the fault has passed meanwhile; the
    // bytes are read again because absorb compares and keeps them raw.
    if (result.load == PlistFile::Load::Loaded && AtomicFile::read(_path, bytes))
        return absorb(bytes, true, false);
    _writeBlocked = result.load == PlistFile::Load::Stuck;
    return absorb({}, false, true);
}

// Differences are taken between the file's old and new content, not against the local view: old
// {a: 1, b: 2} and new {a: 1, b: 3, c: 4} report b and c, even when a pending edit of b hides the
// new value from readers.
std::optional<CloudStore::External> CloudStore::absorb(const std::string& bytes, bool fileExists,
                                                       bool damaged) {
    if (!damaged && fileExists == _diskExisted && bytes == _diskBytes)
        return std::nullopt;
    PropertyValue::Dictionary fresh;
    if (damaged) {
        fresh = _disk;
    } else if (fileExists) {
        std::string error;
        auto parsed =
            PlistFile::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             &error, "cloud store file " + _path);
        if (parsed) {
            fresh = std::move(*parsed);
            _writeBlocked = false;
        } else {
            // Damaged: keep it for inspection and carry on with what we knew.
            PropertyValue::Dictionary ignored;
            _writeBlocked =
                PlistFile::load(_path, ignored, "cloud store file").load == PlistFile::Load::Stuck;
            fileExists = false;
            fresh = _disk;
        }
    } else {
        _writeBlocked = false;
    }
    External change;
    // Content that arrives when the last known state was no file or an empty one counts as the
    // initial sync.
    change.reason = (_diskExisted && !_disk.empty()) ? ServerChange : InitialSyncChange;
    for (const auto& [key, value] : fresh) {
        auto old = _disk.find(key);
        if (old == _disk.end() || !(old->second == value))
            change.keys.emplace_back(key);
    }
    for (const auto& [key, value] : _disk) {
        if (fresh.find(key) == fresh.end())
            change.keys.emplace_back(key);
    }
    _disk = std::move(fresh);
    // No file is remembered as no bytes, so the next look at a missing file matches and returns
    // early. After a damaged file was moved aside this keeps the known values, which the next save
    // with pending edits writes back.
    _diskBytes = fileExists ? bytes : std::string();
    _diskExisted = fileExists;
    _values = _disk;
    applyEdits(_values, _pending);
    if (change.keys.empty())
        return std::nullopt;
    return change;
}

// Called with the mutex released, since observers run on this thread and may read the store, which
// locks the same non-recursive mutex.
void CloudStore::announce(const External& change) {
    _center.post(kDidChangeExternally,
                 PropertyValue::Dictionary{{kChangeReasonKey, static_cast<int>(change.reason)},
                                           {kChangedKeysKey, change.keys}},
                 this);
}

bool CloudStore::checkForExternalChanges() {
    std::optional<External> change;
    {
        FileLock lock(_path);
        std::lock_guard guard(_mutex);
        change = readAndAbsorb();
    }
    if (change)
        announce(*change);
    return change.has_value();
}

bool CloudStore::synchronize(std::string* error) {
    std::optional<External> change;
    bool ok = true;
    {
        FileLock lock(_path);
        std::lock_guard guard(_mutex);
        change = readAndAbsorb();
        if (!_pending.empty() && _writeBlocked) {
            Log::error("cloud store: not overwriting %s, which cannot be read or moved aside", _path.c_str());
            if (error)
                *error = "the cloud store file cannot be read or moved aside";
            ok = false;
        } else if (!_pending.empty()) {
            // Built as a copy so that a failed save leaves _disk and _pending as they were, and
            // the edits go out with a later synchronise.
            PropertyValue::Dictionary next = _disk;
            applyEdits(next, _pending);
            std::string why;
            std::optional<PropertyValue::Data> encoded = PropertyValue(next).toBinaryPlist(&why);
            // The replacement would take the mode of the file it replaces; the store's file always gets
            // the store's own, so that a file made unreadable once does not stay so.
            ::chmod(_path.c_str(), kFileMode);
            if (encoded && AtomicFile::write(_path, *encoded, &why)) {
                _disk = std::move(next);
                // Remembering the exact bytes written keeps this copy's own save from being taken
                // for an external change at the next read.
                _diskBytes.assign(encoded->begin(), encoded->end());
                _diskExisted = true;
                _pending.clear();
            } else {
                Log::error("cloud store: cannot save %s: %s", _path.c_str(), why.c_str());
                if (error)
                    *error = why;
                ok = false;
            }
        }
    }
    if (change)
        announce(*change);
    return ok;
}

PropertyValue CloudStore::object(std::string_view key) const {
    std::lock_guard guard(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? PropertyValue() : it->second;
}

double CloudStore::doubleForKey(std::string_view key) const {
    return object(key).toDouble();
}
std::int64_t CloudStore::integerForKey(std::string_view key) const {
    return object(key).toInteger();
}
bool CloudStore::boolForKey(std::string_view key) const {
    return object(key).toBool();
}
std::string CloudStore::stringForKey(std::string_view key) const {
    const PropertyValue v = object(key);
    return v.string() ? *v.string() : std::string();
}

bool CloudStore::set(std::string_view key, PropertyValue value) {
    if (value.isNull()) {
        remove(key);
        return true;
    }
    std::string why;
    // The conversion is a trial whose result is dropped: a bad value is turned away here instead
    // of failing the save of the whole dictionary later.
    if (!PlistCodec::isText(key) || !PlistCodec::fromValue(value, &why)) {
        Log::error("cloud store: refusing to store \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
                   why.empty() ? "the key is not text" : why.c_str());
        return false;
    }
    std::lock_guard guard(_mutex);
    _values.insert_or_assign(std::string(key), value);
    _pending.insert_or_assign(std::string(key), std::move(value));
    return true;
}

void CloudStore::remove(std::string_view key) {
    std::lock_guard guard(_mutex);
    if (auto it = _values.find(key); it != _values.end())
        _values.erase(it);
    // Recorded even when the key is unknown here, because another copy may have added it to the
    // file since the last read.
    _pending.insert_or_assign(std::string(key), std::nullopt);
}

PropertyValue::Dictionary CloudStore::snapshot() const {
    std::lock_guard guard(_mutex);
    return _values;
}

} // namespace platform
