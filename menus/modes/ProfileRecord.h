#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A mode menu's per-profile memory, such as the test last chosen in each licence category: a keyed archive
// of a dictionary of whole numbers under the profile's own defaults key (the prefix, then the record's
// name: "11licdic" on profile 0). Its inner keys carry the prefix too ("11pos0").
//
// What is stored is read by the career's rule for stored values: a value that is no archive, or holds no
// dictionary, is logged and kept aside and the record starts empty; entries that are no whole number are
// left out with one log line. Each save writes the record whole, so damage read once is gone after it.
class ProfileRecord {
public:
    // The current profile's record of that name, not read yet.
    explicit ProfileRecord(std::string_view name);

    // The inner key of a numbered field: the prefix, the field and the number, joined as they are (the
    // prefix is text, never a format).
    static std::string innerKey(std::string_view prefix, std::string_view field, int number);
    // The same with the profile's prefix.
    std::string innerKey(std::string_view field, int number) const;

    // Reads what is stored; a missing record is an empty one. False when something stored could not be
    // read (logged, kept aside).
    bool load();
    // Archives the record whole under its key and writes the defaults to disk. False (logged) when the
    // archive or the write fails.
    bool save() const;

    std::optional<std::int32_t> integer(const std::string& key) const;
    void set(const std::string& key, std::int32_t value);

    const std::string& defaultsKey() const { return mKey; }
    const std::string& prefix() const { return mPrefix; }
    const std::map<std::string, std::int32_t, std::less<>>& entries() const { return mEntries; }

private:
    std::string mPrefix;
    std::string mKey;
    std::map<std::string, std::int32_t, std::less<>> mEntries;
};
