#pragma once

#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <string_view>

// The one rule by which the career reads what it stored: a value that cannot be read (an archive that does
// not decode, a value of the wrong kind, parts of a record that make no sense) is logged with its key, and
// its bytes are copied beside the defaults file before anything can save over them; the record then starts
// afresh in memory (or without the unreadable parts). So damage costs the game nothing it can still read,
// and what it cannot read stays on disk for whoever wants to look.
//
//     const PropertyValue stored = CloudUserDefaults::objectForKey("besttimes");
//     RefPtr<BestTimesDictionary> best =
//         StoredValue::unarchiveObject<BestTimesDictionary>(stored,
//         CloudUserDefaults::mirroredKey("besttimes"));
//     if (!best) ...   // missing or unreadable (and kept aside): start an empty record
//
// The copy of a value under defaults key K goes to "<defaults file>.<K>.corrupt-<date>-<time>", K with every
// character but letters, digits, '.', '-' and '_' turned into '_', written atomically and never over another
// copy. Data is copied as its bytes, text as its UTF-8 bytes, anything else as a binary property list.
class StoredValue {
public:
    StoredValue() = delete;

    // Counts the damage that decoders report on this thread while it is open, so that the loader of a whole
    // archive learns that parts of it were left out. Watches nest; a note reaches every open one.
    class Watch {
    public:
        Watch();
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        bool damaged() const { return !_first.empty(); }
        // What was noted first.
        const std::string& firstNote() const { return _first; }

    private:
        friend class StoredValue;
        Watch* _outer = nullptr;
        std::string _first;
    };

    // A decoder met a part of a record it cannot read and left it out or read it as the default: logged,
    // and counted by the watches open on this thread.
    static void note(const std::string& what);

    // Posted on the default notification centre, on the thread that kept it, for each copy kept aside, with
    // the user info {"key": the defaults key, "file": the copy's path}, so that the player can be told.
    static constexpr const char* kKeptAside = "StoredValueKeptAside";

    // Logs the damage with the key and copies the value aside (see above). The caller starts afresh.
    static void keepAside(std::string_view defaultsKey, const platform::PropertyValue& value,
                          std::string_view why);

    // The archive's root, or null when `stored` is missing; an unreadable value (not data, or data that is
    // no archive) is kept aside and also reads null.
    static platform::PropertyValue unarchive(const platform::PropertyValue& stored,
                                             std::string_view defaultsKey);

    // The archived object when it is a T, held. Missing reads null; anything unreadable (not an archive, a
    // root of another kind, or parts that the decoders noted as damaged, in which case the object is still
    // returned) is kept aside.
    template <class T>
    static RefPtr<T> unarchiveObject(const platform::PropertyValue& stored, std::string_view defaultsKey) {
        Watch watch;
        const platform::PropertyValue root = unarchive(stored, defaultsKey);
        RefPtr<T> object(root.objectAs<T>());
        if (!root.isNull() && !object)
            keepAside(defaultsKey, stored, "the archive holds " + describe(root));
        else if (watch.damaged())
            keepAside(defaultsKey, stored, "parts of it cannot be read: " + watch.firstNote());
        return object;
    }

    // A whole number stored under `defaultsKey` that has to lie in low...high, such as a trophy: nothing
    // reads as `low`; a value that is no finite number reads as `low` and one outside the range as the
    // nearest end, each with a log line. The stored value itself is left as it is.
    static std::int64_t integerInRange(const platform::PropertyValue& stored, std::string_view defaultsKey,
                                       std::int64_t low, std::int64_t high);

    // The key of a numbered level of a stored dictionary: the level's letter and the number as "%d" writes
    // it ("t6" for track 6).
    static std::string levelKey(char level, int number);
    // Whether the key is such a key, in that one spelling ("t6", not "t06" or "t+6").
    static bool isLevelKey(const std::string& key, char level);

    // "a dictionary", "an integer", "an object of class X"...: for log lines.
    static std::string describe(const platform::PropertyValue& value);

    // Whether copies are written; a report that must change nothing on disk turns them off (the log line
    // stays). On by default.
    static void setKeepsCopies(bool keep);
    // The file a copy of the key's value goes to now (before any suffix that keeps it apart from another).
    static std::string copyPathFor(std::string_view defaultsKey);
};
