/*
 * Turns values read from the defaults into archive roots and whole numbers, and preserves what
 * cannot be read. An unreadable value goes from unarchive to keepAside, which writes its bytes to
 * a file of their own, logs the reason and posts a notification, so that the caller can begin
 * again with an empty record. Smaller damage met while decoding arrives through note, which marks
 * the watches open on the same thread. The chain of watches belongs to one thread, while the
 * switch for copies is shared by all threads.
 */
#include "career/StoredValue.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

using platform::Log;
using platform::PropertyValue;

namespace {

// Head of this thread's chain of open watches, linked through _outer. Being per thread, it needs
// no lock, and decoding on one thread cannot mark a watch on another.
thread_local StoredValue::Watch* tInnermost = nullptr;
std::atomic<bool> gKeepsCopies{true};

// Works byte by byte, so a character of several UTF-8 bytes becomes several underscores. Different
// keys can end up alike ("a/b" and "a b" both give "a_b"); keepAside's numbered suffix keeps their
// files apart.
std::string fileSafe(std::string_view key) {
    std::string safe(key);
    for (char& c : safe) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return safe;
}

// The bytes of a value as a reader would want them back.
PropertyValue::Data bytesOf(const PropertyValue& value) {
    if (const PropertyValue::Data* data = value.data())
        return *data;
    if (const std::string* text = value.string())
        return PropertyValue::Data(text->begin(), text->end());
    // A value that has no binary property list form yields empty bytes here, not an error.
    return value.toBinaryPlist().value_or(PropertyValue::Data());
}

} // namespace

StoredValue::Watch::Watch() : _outer(tInnermost) {
    tInnermost = this;
}

StoredValue::Watch::~Watch() {
    // Restores the watch that was open before. This is right only if watches close in the reverse
    // order of opening and on the thread that opened them, as local variables do.
    tInnermost = _outer;
}

void StoredValue::note(const std::string& what) {
    Log::warning("save data: %s", what.c_str());
    // Goes from the innermost watch outwards. Each keeps only its first note, and the text must
    // not be empty, because damaged() takes an empty note to mean no damage.
    for (Watch* watch = tInnermost; watch; watch = watch->_outer)
        if (watch->_first.empty())
            watch->_first = what;
}

std::string StoredValue::copyPathFor(std::string_view defaultsKey) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one buffer between
    // threads. The stamp has a resolution of one second, so two calls within a second can give the
    // same path.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return platform::Defaults::standard().path() + "." + fileSafe(defaultsKey) + ".corrupt-" + stamp;
}

void StoredValue::keepAside(std::string_view defaultsKey, const PropertyValue& value, std::string_view why) {
    const std::string key(defaultsKey);
    // With copies off there is no file to point to, so the notification is skipped as well.
    if (!gKeepsCopies.load()) {
        Log::warning("save data: \"%s\" cannot be read (%.*s); starting afresh", key.c_str(), int(why.size()),
                     why.data());
        return;
    }
    const std::string base = copyPathFor(defaultsKey);
    std::error_code ec;
    std::string path = base;
    // Tries the plain name, then "-1" up to "-999", and stops at the first that is free. The
    // error_code overload keeps a failed lookup from throwing.
    for (int attempt = 1; std::filesystem::exists(path, ec) && attempt < 1000; ++attempt)
        path = base + "-" + std::to_string(attempt);
    std::string error;
    // If the name still exists, the loop ran out of suffixes. The write is then skipped and error
    // stays empty, which is how the log line below picks "too many copies".
    if (std::filesystem::exists(path, ec) || !platform::AtomicFile::write(path, bytesOf(value), &error)) {
        Log::error(
            "save data: \"%s\" cannot be read (%.*s), and its copy %s cannot be written (%s); starting "
            "afresh",
            key.c_str(), int(why.size()), why.data(), path.c_str(),
            error.empty() ? "too many copies" : error.c_str());
        return;
    }
    Log::warning("save data: \"%s\" cannot be read (%.*s); kept as %s, starting afresh", key.c_str(),
                 int(why.size()), why.data(), path.c_str());
    // Posted only after the copy has been written, so observers get the path of a finished file.
    platform::NotificationCenter::defaultCenter().post(kKeptAside, {{"key", key}, {"file", path}});
}

PropertyValue StoredValue::unarchive(const PropertyValue& stored, std::string_view defaultsKey) {
    // A missing value is normal, as on a first start, and must be told apart before the data
    // check, which would otherwise keep it aside as damage.
    if (stored.isNull())
        return nullptr;
    const PropertyValue::Data* bytes = stored.data();
    if (!bytes) {
        keepAside(defaultsKey, stored, "it holds " + describe(stored) + ", not an archive");
        return nullptr;
    }
    std::string error;
    PropertyValue root = platform::KeyedUnarchiver::unarchive(
        *bytes, &error,
        "archive \"" + std::string(defaultsKey) + "\" of " + platform::Defaults::standard().path());
    // A null root counts as unreadable even when the decoder gave no error text. The copy is made
    // from the stored value, since the root has nothing left to save.
    if (root.isNull())
        keepAside(defaultsKey, stored, "not an archive: " + (error.empty() ? std::string("no root") : error));
    return root;
}

std::int64_t StoredValue::integerInRange(const PropertyValue& stored, std::string_view defaultsKey,
                                         std::int64_t low, std::int64_t high) {
    if (stored.isNull())
        return low;
    const std::string key(defaultsKey);
    // NaN and infinity are reals without an integer value, so they are turned away before
    // toInteger is asked for one.
    if (!stored.isNumber() ||
        (stored.type() == PropertyValue::Type::Real && !std::isfinite(stored.toDouble()))) {
        Log::warning("save data: \"%s\" holds %s, not a number; read as %lld", key.c_str(),
                     describe(stored).c_str(), static_cast<long long>(low));
        return low;
    }
    const std::int64_t value = stored.toInteger();
    if (value >= low && value <= high)
        return value;
    // Only values outside the range get here, so one comparison finds the nearer end: with a range
    // of 0 to 3, 7 reads as 3 and -2 as 0.
    const std::int64_t clamped = value < low ? low : high;
    Log::warning("save data: \"%s\" holds %lld, outside %lld-%lld; read as %lld", key.c_str(),
                 static_cast<long long>(value), static_cast<long long>(low), static_cast<long long>(high),
                 static_cast<long long>(clamped));
    return clamped;
}

std::string StoredValue::describe(const PropertyValue& value) {
    // The kinds listed need wording that the default's "a " plus type name would not give, such as
    // "an integer".
    switch (value.type()) {
    case PropertyValue::Type::Null:
        return "nothing";
    case PropertyValue::Type::Integer:
        return "an integer";
    case PropertyValue::Type::Array:
        return "an array";
    case PropertyValue::Type::Data:
        return "data";
    case PropertyValue::Type::Object:
        return "an object of another class";
    default:
        return std::string("a ") + PropertyValue::typeName(value.type());
    }
}

void StoredValue::setKeepsCopies(bool keep) {
    // Applies to later keepAside calls on every thread; a call already past its check still writes
    // its copy.
    gKeepsCopies.store(keep);
}

std::string StoredValue::levelKey(char level, int number) {
    // Appended rather than concatenated: GCC 12 at -O3 warns of a made-up overlap when a short prefix and
    // std::to_string are concatenated.
    std::string key(1, level);
    key += std::to_string(number);
    return key;
}

bool StoredValue::isLevelKey(const std::string& key, char level) {
    int number = 0;
    if (key.size() < 2 || key[0] != level)
        return false;
    const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), number);
    // The number must parse without overflow and use up the whole key, which rejects "t6x".
    // Writing it again and comparing rejects other spellings: "t06" parses as 6, but levelKey
    // gives "t6". A negative number in plain form, "t-6", passes.
    return error == std::errc() && end == key.data() + key.size() && key == levelKey(level, number);
}
