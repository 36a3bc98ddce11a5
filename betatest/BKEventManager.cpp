/*
 * Stores events on disk as ready-made request bodies and hands finished files to the network
 * manager. A new file gets the head shared by the process, the manager's key and an array of
 * events; an append writes the event at the end, then raises the count near the front. One
 * descriptor, count and offset describe the open file, while three path lists hold what the next
 * flush sends, by priority. A process-wide registry lets the static calls reach the live managers
 * and remembers whether the head is on disk.
 */
#include "betatest/BKEventManager.h"

#include "betatest/BKApplicationInformation.h"
#include "betatest/BKDeviceInfo.h"
#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKMessagePackReader.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/PlistFile.h"
#include "platform/core/Uuid.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using platform::PropertyValue;
namespace fs = std::filesystem;

namespace {

struct Registry {
    std::mutex mutex;
    std::set<BKEventManager*> managers; // not retained
    std::atomic<bool> startDataWritten{false};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Returns a copy so that the mutex is free while the managers work; constructing or destroying a
// manager needs the same mutex.
std::vector<BKEventManager*> liveManagers() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return {r.managers.begin(), r.managers.end()};
}

bool appendPacked(std::vector<std::uint8_t>& out, const PropertyValue& value) {
    const RefPtr<BKMessagePackData> packed = BKMessagePack::pack(value);
    if (!packed)
        return false;
    out.insert(out.end(), packed->bytes().begin(), packed->bytes().end());
    return true;
}

// pwrite takes its own offset and leaves the descriptor's position alone; a short write is
// continued from where it stopped.
bool writeAt(int fd, const std::vector<std::uint8_t>& bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::string BKEventManager::folderPath() {
    return bk_sdk_cache_folder() + "/" + kFolderName;
}

RefPtr<BKEventManager> BKEventManager::eventManagerWithQueueKey(std::string queueKey,
                                                                std::optional<std::string> url) {
    return RefPtr<BKEventManager>::make(std::move(queueKey), std::move(url));
}

BKEventManager::BKEventManager(std::string queueKey, std::optional<std::string> url)
    : _queueKey(std::move(queueKey)), _queueFolderPath(folderPath() + "/" + _queueKey), _url(std::move(url)) {
    std::error_code ec;
    fs::create_directories(_queueFolderPath, ec);
    // Scanned before this manager creates a file, so none of its own new files can be listed as
    // old.
    _oldQueuePaths = _getOldQueuePaths();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.managers.insert(this);
}

BKEventManager::~BKEventManager() {
    {
        // Nothing is sent on destruction: the files stay in the folder, where a later manager with
        // the same key can list them as old ones.
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.managers.erase(this);
    }
    _endCurrentEventQueue();
}

void BKEventManager::flush() {
    for (BKEventManager* manager : liveManagers())
        manager->_flush();
}

void BKEventManager::bustCachedNetworkStartData() {
    // A file takes its head when it is created, so an open one would go on collecting events under
    // the old head. Files already ended keep theirs.
    registry().startDataWritten = false;
    for (BKEventManager* manager : liveManagers())
        manager->_endCurrentEventQueue();
}

void BKEventManager::_testReset() {
    registry().startDataWritten = false;
}

bool BKEventManager::_ensureNetworkStartDataIsSetup() {
    Registry& r = registry();
    if (r.startDataWritten)
        return true;
    std::error_code ec;
    fs::create_directories(folderPath(), ec);
    // Four pairs are announced but three follow here: _createNewQueueAtPath adds the fourth, the
    // queue key and its array, to each file.
    std::vector<std::uint8_t> head = BKMessagePack::packMapHeaderOnly(4)->bytes();
    const bool packed = appendPacked(head, "bundle_info") &&
                        appendPacked(head, BKApplicationInformation::bundleInformation()) &&
                        appendPacked(head, "device_info") &&
                        appendPacked(head, BKDeviceInfo::deviceInformation()) &&
                        appendPacked(head, "sdk_version") && appendPacked(head, kSdkVersion);
    if (!packed || !platform::AtomicFile::write(folderPath() + "/" + kStartDataName, head))
        return false;
    // Set only once the head is on disk, so after a failure the next new file tries again.
    r.startDataWritten = true;
    return true;
}

std::string BKEventManager::_createNewQueueFileName() const {
    return platform::Uuid::generate() + ".msgpack";
}

bool BKEventManager::_createNewQueueAtPath(const std::string& path, std::uint32_t itemCount) {
    std::string head;
    if (!_ensureNetworkStartDataIsSetup() ||
        !bk_read_file(folderPath() + "/" + kStartDataName, head, kBKMaxRecordFileBytes))
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    appendPacked(bytes, _queueKey);
    // The count's place depends on the length of the head and the key, so it is remembered for the
    // rewrites in enqueueObject.
    const std::uint64_t countOffset = bytes.size();
    const auto header = BKMessagePack::packArrayHeaderOnly(itemCount)->bytes();
    bytes.insert(bytes.end(), header.begin(), header.end());
    // The new file must be complete and synced before the current one is given up: on failure it
    // is removed and the manager keeps the file it had.
    if (!writeAt(fd, bytes, 0) || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    _endCurrentEventQueue();
    _queue = fd;
    _queuePath = path;
    _queueCount = itemCount;
    _queueCountOffset = countOffset;
    return true;
}

bool BKEventManager::_ensureEventQueueIsSetup() {
    if (_queue >= 0)
        return true;
    const std::string path = _queueFolderPath + "/" + _createNewQueueFileName();
    if (!_createNewQueueAtPath(path, 0)) {
        bk_log_string("BetaKit: Unable to create an event queue file");
        return false;
    }
    _queuePaths.push_back(path);
    return true;
}

void BKEventManager::_endCurrentEventQueue() {
    if (_queue >= 0)
        ::close(_queue);
    _queue = -1;
}

void BKEventManager::enqueueObject(const PropertyValue& object, bool sendImmediately) {
    // At the largest 32-bit count, one more event would wrap the count to 0.
    if (!_ensureEventQueueIsSetup() || _queueCount == 0xffffffffu)
        return;
    const RefPtr<BKMessagePackData> packed = BKMessagePack::pack(object);
    struct stat info {};
    if (!packed || ::fstat(_queue, &info) != 0)
        return;
    const off_t end = info.st_size;
    const auto header = BKMessagePack::packArrayHeaderOnly(_queueCount + 1)->bytes();
    // Event first, count second, so the count never runs ahead of the events written. The header
    // has the same width for every count, so nothing moves: after 7 events, dd 00 00 00 07 becomes
    // dd 00 00 00 08.
    if (!writeAt(_queue, packed->bytes(), end) || !writeAt(_queue, header, off_t(_queueCountOffset))) {
        // A file whose count and events disagree would be refused by the service: cut back to the last
        // whole event, under its count, and start the next event in a new file.
        (void)::ftruncate(_queue, end);
        (void)writeAt(_queue, BKMessagePack::packArrayHeaderOnly(_queueCount)->bytes(),
                      off_t(_queueCountOffset));
        _endCurrentEventQueue();
        return;
    }
    ++_queueCount;
    ::fsync(_queue);
    // A 20-byte event appended at 499,990 makes 500,010, so the file ends here with that event in
    // it.
    if (std::uint64_t(end) + packed->size() >= kMaxFileBytes)
        _endCurrentEventQueue();
    if (sendImmediately) {
        const std::string path = _queuePath;
        // The whole file moves up, earlier events included, since it is sent as one body. Taking
        // it out of the normal list keeps it from being sent twice.
        const auto found = std::find(_queuePaths.begin(), _queuePaths.end(), path);
        if (found != _queuePaths.end()) {
            _queuePaths.erase(found);
            _queuePathsHighPriority.push_back(path);
        }
        _flush();
    }
}

bool BKEventManager::enqueueDictionary(const PropertyValue::Dictionary& dictionary,
                                       const std::string& extraKey, const ValueWriter& writer) {
    // Without the .msgpack extension, a file abandoned halfway is not picked up by
    // _getOldQueuePaths.
    const std::string temp = _queueFolderPath + "/temp";
    // The count is 1 from the start, as exactly one event follows. Success also ends the file that
    // was open, so the next plain event begins a new one.
    if (!_createNewQueueAtPath(temp, 1))
        return false;
    // One pair more than the dictionary has, for extraKey: three entries give a map of four.
    std::vector<std::uint8_t> bytes =
        BKMessagePack::packMapHeaderOnly(std::uint32_t(dictionary.size() + 1))->bytes();
    for (const auto& [key, value] : dictionary)
        appendPacked(bytes, key), appendPacked(bytes, value);
    appendPacked(bytes, extraKey);
    // The head was written with pwrite, so the position is still 0; without the seek the event
    // would overwrite the head.
    bool ok = ::lseek(_queue, 0, SEEK_END) >= 0 && bk_fd_write_all(_queue, bytes.data(), bytes.size()) &&
              writer(_queue);
    std::string path;
    if (ok) {
        // Synced and closed before the rename, so the final name appears only once the contents
        // are complete.
        ok = ::fsync(_queue) == 0;
        path = _queueFolderPath + "/" + _createNewQueueFileName();
        _endCurrentEventQueue();
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    }
    _endCurrentEventQueue();
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    _queuePaths.push_back(path);
    return true;
}

BKEventManager::FileCheck BKEventManager::checkedQueueFile(const std::string& path, std::string* why) {
    std::string bytes;
    if (!platform::AtomicFile::read(path, bytes, why, kMaxBodyBytes)) {
        if (errno == ENOENT)
            return FileCheck::Missing;
        // Far larger than any body is damage; any other failure says nothing of the content.
        return errno == EFBIG ? FileCheck::Damaged : FileCheck::Unreadable;
    }
    if (bk_mp_is_one_map(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        return FileCheck::Whole;
    if (why)
        *why = bytes.empty() ? "empty" : "not one whole MessagePack map";
    return FileCheck::Damaged;
}

void BKEventManager::_flush() {
    _endCurrentEventQueue();
    // Without a URL the path lists are kept, and a later flush that has one sends them.
    if (!_url) {
        return;
    }
    BKNetworkManager& network = BKNetworkManager::sharedManager();
    // The service would refuse a damaged file, which would then be deleted or sent again and again: it is
    // kept aside instead, and the others still go.
    const auto send = [&](const std::string& path, int priority) {
        std::string why;
        switch (checkedQueueFile(path, &why)) {
        case FileCheck::Whole:
            network.sendFile(path, *_url, priority);
            break;
        case FileCheck::Damaged:
            platform::PlistFile::setAside(path, "beta-testing event file", why, "not sent");
            break;
        case FileCheck::Unreadable:
            // A failed read is no damage: the file stays, and the next start's flush tries it again.
            platform::Log::warning("beta-testing event file: %s; kept for the next try", why.c_str());
            break;
        case FileCheck::Missing:
            break;
        }
    };
    for (const std::string& path : _queuePathsHighPriority)
        send(path, platform::OperationQueue::High);
    for (const std::string& path : _queuePaths)
        send(path, platform::OperationQueue::Normal);
    for (const std::string& path : _oldQueuePaths)
        send(path, platform::OperationQueue::Low);
    // Emptied whatever became of each file; one that could not be read is still in the folder for
    // a later scan.
    _queuePathsHighPriority.clear();
    _queuePaths.clear();
    _oldQueuePaths.clear();
}

std::vector<std::string> BKEventManager::_getOldQueuePaths() const {
    std::vector<std::string> paths;
    std::error_code ec;
    // Stops once eleven paths are held. Directory order decides which eleven; the sort only orders
    // those. A folder that cannot be opened gives an empty list.
    for (const auto& entry : fs::directory_iterator(_queueFolderPath, ec)) {
        if (entry.path().extension() == ".msgpack")
            paths.push_back(entry.path().string());
        // The original stopped within the batch that held the eleventh; ten or so a start is the intent.
        if (paths.size() > 10)
            break;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
