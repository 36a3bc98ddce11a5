/*
 * Holds the whole keychain in memory as nested dictionaries and rewrites the whole file on each
 * change. A mutator takes the lock, checks the item with `lookup`, edits a copy of the
 * dictionaries and passes it to `store`, which makes the copy current only once it is on disk.
 * Reads take the same lock and use memory alone; the file is loaded once, in the constructor.
 */
#include "platform/core/Keychain.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Returns null when the service is absent or is not a dictionary, or when the account is absent or
// holds something other than data, so odd entries in a loaded file count as missing. The pointer
// leads into `items`: use it only while the lock is held and before the dictionaries change.
const PropertyValue::Data* lookup(const PropertyValue::Dictionary& items, const std::string& service,
                                  const std::string& account) {
    auto s = items.find(service);
    if (s == items.end() || !s->second.dictionary())
        return nullptr;
    auto a = s->second.dictionary()->find(account);
    return a == s->second.dictionary()->end() ? nullptr : a->second.data();
}

} // namespace

Keychain& Keychain::shared() {
    static Keychain keychain(Paths::dataDir() + "/keychain.plist");
    return keychain;
}

Keychain::Keychain(std::string path) : _path(std::move(path)) {
    AtomicFile::removeStaleTemporaries(_path, "keychain file");
    // A file that could neither be read nor moved aside may still hold items that are not in
    // memory. Saving would replace them with an incomplete set, so `store` refuses every write for
    // the life of this object.
    _writeBlocked = PlistFile::load(_path, _items, "keychain file").load == PlistFile::Load::Stuck;
}

// The caller must already hold _mutex; the lock is not taken here, and std::mutex cannot be locked
// twice by one thread.
Keychain::Status Keychain::store(PropertyValue::Dictionary next) {
    if (_writeBlocked) {
        Log::error("keychain: not overwriting %s, which could not be read or moved aside at start",
                   _path.c_str());
        return Status::IOError;
    }
    // The atomic write gives the new file the mode of the one it replaces; creating it 0600 first means the
    // secrets are never readable by others, not even for a moment. An existing file is tightened too.
    const int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the open fail when the file already exists, which is the usual case after the
    // first save, so a negative descriptor is not treated as an error.
    if (fd >= 0)
        ::close(fd);
    ::chmod(_path.c_str(), 0600);
    std::string error;
    if (!PlistFile::write(_path, next, &error)) {
        Log::error("keychain: cannot save %s: %s", _path.c_str(), error.c_str());
        return Status::IOError;
    }
    // Memory changes last, so an early return above leaves _items as it was.
    _items = std::move(next);
    return Status::Success;
}

Keychain::Status Keychain::add(const std::string& service, const std::string& account,
                               const PropertyValue::Data& secret) {
    if (service.empty() || account.empty())
        return Status::Param;
    std::lock_guard lock(_mutex);
    if (lookup(_items, service, account))
        return Status::DuplicateItem;
    PropertyValue::Dictionary next = _items;
    // operator[] creates a missing service, and an entry that is not a dictionary is replaced by
    // an empty one, so the dereference below has something to point to.
    PropertyValue& accounts = next[service];
    if (!accounts.dictionary())
        accounts = PropertyValue::Dictionary();
    accounts.dictionary()->insert_or_assign(account, secret);
    return store(std::move(next));
}

Keychain::Status Keychain::update(const std::string& service, const std::string& account,
                                  const PropertyValue::Data& secret) {
    if (service.empty() || account.empty())
        return Status::Param;
    std::lock_guard lock(_mutex);
    if (!lookup(_items, service, account))
        return Status::ItemNotFound;
    PropertyValue::Dictionary next = _items;
    // The successful lookup proved that this service is a dictionary, and `next` is a copy of the
    // same items, so the pointer is not null.
    next[service].dictionary()->insert_or_assign(account, secret);
    return store(std::move(next));
}

Keychain::Status Keychain::set(const std::string& service, const std::string& account,
                               const PropertyValue::Data& secret) {
    // `add` and `update` each lock _mutex themselves, so this method must not hold it while
    // calling them.
    const Status added = add(service, account, secret);
    return added == Status::DuplicateItem ? update(service, account, secret) : added;
}

std::optional<PropertyValue::Data> Keychain::find(const std::string& service,
                                                  const std::string& account) const {
    std::lock_guard lock(_mutex);
    const PropertyValue::Data* data = lookup(_items, service, account);
    // The secret is copied while the lock is held; a caller never gets a pointer into _items.
    return data ? std::optional(*data) : std::nullopt;
}

Keychain::Status Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(_mutex);
    if (!lookup(_items, service, account))
        return Status::ItemNotFound;
    PropertyValue::Dictionary next = _items;
    next[service].dictionary()->erase(account);
    // Removing the last account also removes its service, so no empty dictionaries pile up in the
    // file.
    if (next[service].dictionary()->empty())
        next.erase(service);
    return store(std::move(next));
}

std::vector<std::string> Keychain::accounts(const std::string& service) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    auto s = _items.find(service);
    // An unknown service gives an empty list, and entries that are not data are left out, to agree
    // with what `find` would return.
    if (s != _items.end() && s->second.dictionary()) {
        for (const auto& [account, data] : *s->second.dictionary())
            if (data.data())
                names.push_back(account);
    }
    return names;
}

std::vector<std::string> Keychain::services() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    for (const auto& [service, accounts] : _items)
        if (const PropertyValue::Dictionary* items = accounts.dictionary())
            for (const auto& [account, data] : *items)
                if (data.data()) {
                    names.push_back(service);
                    // One data item is enough; stopping here lists each service once however many
                    // accounts it has.
                    break;
                }
    return names;
}

} // namespace platform
