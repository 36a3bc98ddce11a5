#pragma once

#include "platform/core/AtomicFile.h"
#include "platform/core/PropertyValue.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <unistd.h>

// What the round-trip targets of the save files share: a folder for the files, and the comparison of what
// was read with what was read again.

// A folder of the process's own for the files a target saves (in the folder TMPDIR names, else in memory
// where the system has /dev/shm, so that flushing them costs nothing), emptied for every input and removed
// at the end.
class FuzzFolder {
public:
    FuzzFolder() {
        std::error_code ec;
        const std::filesystem::path base =
            !std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec)
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "wakeloop-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        _root = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // Empties the folder and writes `bytes` as the file `name` in it; returns its path.
    std::string fileWith(const std::string& name, std::span<const std::uint8_t> bytes) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(_root, ec))
            std::filesystem::remove_all(entry.path(), ec);
        const std::string path = _root + "/" + name;
        if (!platform::AtomicFile::write(path, bytes))
            std::abort();
        return path;
    }

private:
    std::string _root;
};

// Deep equality in which a NaN equals a NaN (a real that reads as NaN writes back as one); objects compare
// through `sameObject`, by identity when it is empty.
inline bool sameValue(const platform::PropertyValue& a, const platform::PropertyValue& b,
                      const std::function<bool(Ref*, Ref*)>& sameObject = {}) {
    using Type = platform::PropertyValue::Type;
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Type::Real:
        return (std::isnan(a.toDouble()) && std::isnan(b.toDouble())) || a.toDouble() == b.toDouble();
    case Type::Array: {
        const auto& mine = *a.array();
        const auto& theirs = *b.array();
        if (mine.size() != theirs.size())
            return false;
        for (std::size_t i = 0; i < mine.size(); ++i)
            if (!sameValue(mine[i], theirs[i], sameObject))
                return false;
        return true;
    }
    case Type::Dictionary: {
        const auto& mine = *a.dictionary();
        const auto& theirs = *b.dictionary();
        if (mine.size() != theirs.size())
            return false;
        for (auto i = mine.begin(), j = theirs.begin(); i != mine.end(); ++i, ++j)
            if (i->first != j->first || !sameValue(i->second, j->second, sameObject))
                return false;
        return true;
    }
    case Type::Object:
        return sameObject ? sameObject(a.object(), b.object()) : a.object() == b.object();
    default:
        return a == b;
    }
}

inline bool sameValue(const platform::PropertyValue::Dictionary& a,
                      const platform::PropertyValue::Dictionary& b) {
    return sameValue(platform::PropertyValue(a), platform::PropertyValue(b));
}
