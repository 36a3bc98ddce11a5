#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The component's event queue on disk. Events are never sent one by one from memory: each goes into a queue
// file that is at every moment a whole request body, a map of four pairs whose last value is an array 32 of
// the events, its count rewritten in place after every append:
//
//     df 00 00 00 04  "bundle_info" {...}  "device_info" {...}  "sdk_version" "..."  <queue key> dd <count>
//     events
//
// The head (the first three pairs) is written once per process to "start network data.msgpack" and copied
// to each new file. A file is ended once it reaches 500,001 bytes (the event that crosses stays in it), by a
// flush, by a token change or by a single-event file; a flush hands every ended file to the network
// manager, once it is found whole (checkedQueueFile): a damaged one is moved aside as "NAME.corrupt-DATE"
// with a warning naming it, and never sent; one that cannot be read stays, with a warning, for the next
// start. Used on the SDK queue only.
class BKEventManager : public Ref {
public:
    static constexpr std::uint64_t kMaxFileBytes = 500001;
    // The most a request body of the component (a queue file, or a crash file, which is one too) is read
    // up to: a queue file ends at 500,001 bytes and its last event, and a single-event file carries a
    // session's log of at most 16 MiB.
    static constexpr std::uint64_t kMaxBodyBytes = 64u << 20;
    static constexpr const char* kSdkVersion =
        "__libBetaKit_v3.0.2_c7ba611b7c05e2477a92133076e63042076ffb5d__";
    static constexpr const char* kFolderName = "BKEventManager";
    static constexpr const char* kStartDataName = "start network data.msgpack";

    static RefPtr<BKEventManager> eventManagerWithQueueKey(std::string queueKey,
                                                           std::optional<std::string> url);
    ~BKEventManager() override;

    // Every live manager's `_flush`.
    static void flush();
    // A new head for the files to come (the token or the reports changed): every manager ends its file.
    static void bustCachedNetworkStartData();
    static bool _ensureNetworkStartDataIsSetup();
    // The queue files' head is written again before the next file (BetaKit::_testReset).
    static void _testReset();
    static std::string folderPath();

    enum class FileCheck {
        Whole,      // one whole MessagePack map and nothing more: it may be sent
        Missing,    // no file
        Unreadable, // the read failed (permissions, an I/O error, no memory, a folder in its place): its
                    // content is not known to be damaged, so it is left as it is for the next try
        Damaged,    // read and cut short or replaced, or over kMaxBodyBytes and unread: `why` says how
    };
    // The file checked before it is sent.
    static FileCheck checkedQueueFile(const std::string& path, std::string* why);

    void enqueueObject(const platform::PropertyValue& object, bool sendImmediately = false);
    // One event in a file of its own whose last value, under `extraKey`, the writer streams into the file
    // (it must write exactly one MessagePack value and say whether it did).
    using ValueWriter = std::function<bool(int fd)>;
    bool enqueueDictionary(const platform::PropertyValue::Dictionary& dictionary, const std::string& extraKey,
                           const ValueWriter& writer);

    void _flush();
    void _endCurrentEventQueue();

    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> url) { _url = std::move(url); }
    const std::string& queueFolderPath() const { return _queueFolderPath; }
    const std::string& currentPath() const { return _queuePath; }
    std::uint32_t currentCount() const { return _queueCount; }
    const std::vector<std::string>& queuePaths() const { return _queuePaths; }
    const std::vector<std::string>& highPriorityPaths() const { return _queuePathsHighPriority; }
    const std::vector<std::string>& oldQueuePaths() const { return _oldQueuePaths; }

private:
    friend class RefPtr<BKEventManager>;
    BKEventManager(std::string queueKey, std::optional<std::string> url);

    bool _ensureEventQueueIsSetup();
    bool _createNewQueueAtPath(const std::string& path, std::uint32_t itemCount);
    std::string _createNewQueueFileName() const;
    std::vector<std::string> _getOldQueuePaths() const;

    std::string _queueKey;
    std::string _queueFolderPath;
    std::uint64_t _queueCountOffset = 0;
    std::uint32_t _queueCount = 0;
    int _queue = -1;
    std::string _queuePath;
    std::vector<std::string> _queuePathsHighPriority;
    std::vector<std::string> _queuePaths;
    std::vector<std::string> _oldQueuePaths;
    std::optional<std::string> _url;
};
