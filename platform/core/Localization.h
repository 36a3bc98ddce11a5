#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The game's texts are English and are their own keys: a lookup finds the text in a table when one has it
// and returns the key otherwise, so a missing table or entry shows the English text, never an empty label.
// Tables are property-list dictionaries of strings; the shared instance loads "Localizable.plist" from the
// bundle on first use when the bundle has one. Thread-safe.
class Localization {
public:
    static Localization& shared();
    static std::string localized(std::string_view key) { return shared().text(key); }

    std::string text(std::string_view key, std::string_view table = kDefaultTable) const;

    void setTable(const std::string& name, std::map<std::string, std::string, std::less<>> entries);
    // False (logged, `error` filled) when the file cannot be read or is not a dictionary; entries that are
    // not strings are skipped.
    bool loadTable(const std::string& name, const std::string& path, std::string* error = nullptr);

    static constexpr std::string_view kDefaultTable = "Localizable";

private:
    mutable std::mutex _mutex;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> _tables;
};

} // namespace platform
