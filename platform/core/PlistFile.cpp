/*
 * Loads and saves property lists whose root is a dictionary or an array, and settles what becomes
 * of a file that cannot be used. Both load overloads run through loadRoot, which reads the bytes,
 * passes them to the matching parse function and then to the validator. A missing file or a
 * permission error ends there; other failures go to setAside, which renames the file through
 * moveAside and logs the result. Saving encodes to the binary form first and then replaces the
 * file.
 */
#include "platform/core/PlistFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace platform {

namespace {

// The file's root as a value, when it is of the wanted type.
std::optional<PropertyValue> parseRoot(std::span<const std::uint8_t> bytes, PropertyValue::Type wanted,
                                       std::string* error, std::string_view source) {
    PlistCodec::OwnedNode node = PlistCodec::parse(bytes, error, source);
    if (!node)
        return std::nullopt;
    std::optional<PropertyValue> value = PlistCodec::toValue(node.get(), PropertyValue::kMaxDepth, error);
    if (!value)
        return std::nullopt;
    // The root's type is settled here, which is why parse and parseArray dereference dictionary()
    // and array() without testing for null.
    if (value->type() == wanted)
        return value;
    if (error)
        *error = std::string("the root is a ") + PropertyValue::typeName(value->type()) + ", not a " +
                 PropertyValue::typeName(wanted);
    return std::nullopt;
}

} // namespace

std::optional<PropertyValue::Dictionary> PlistFile::parse(std::span<const std::uint8_t> bytes,
                                                          std::string* error, std::string_view source) {
    std::optional<PropertyValue> value = parseRoot(bytes, PropertyValue::Type::Dictionary, error, source);
    if (!value)
        return std::nullopt;
    return std::move(*value->dictionary());
}

std::optional<PropertyValue::Array> PlistFile::parseArray(std::span<const std::uint8_t> bytes,
                                                          std::string* error, std::string_view source) {
    std::optional<PropertyValue> value = parseRoot(bytes, PropertyValue::Type::Array, error, source);
    if (!value)
        return std::nullopt;
    return std::move(*value->array());
}

// Assigns out only for Loaded. In the other states it keeps what the caller passed in, so a caller
// that means to start empty has to hand it over empty.
template <class Root, class Parse, class Check>
PlistFile::Result PlistFile::loadRoot(const std::string& path, Root& out, const char* what,
                                      const Parse& parse, const Check& validate) {
    Result result;
    // Only ENOENT counts as Missing. Any other stat failure goes on to the read, so a file that is
    // there but out of reach is not taken for an absent one.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return result;
    std::string bytes;
    std::optional<Root> content;
    // No property list larger than the parser takes is read at all.
    if (AtomicFile::read(path, bytes, &result.error, PropertyValue::kMaxPlistBytes)) {
        content = parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                        &result.error, std::string(what) + " " + path);
    } else if (errno == EACCES || errno == EPERM) {
        // Not damaged: once its permissions are mended it reads as it did. Moved aside it would give an
        // empty start, and saved over, the progress it holds would be lost.
        result.load = Load::Stuck;
        Log::error("%s %s cannot be read (%s); it stays where it is and is not saved over until the next "
                   "start",
                   what, path.c_str(), std::strerror(errno));
        return result;
    }
    // An empty std::function tests false, so a load without a validator skips this. Rejected
    // content is dropped, which sends the file to setAside like one that did not parse.
    if (content && validate && !validate(*content, &result.error))
        content.reset();
    if (content) {
        out = std::move(*content);
        result.load = Load::Loaded;
        return result;
    }

    return setAside(path, what, result.error);
}

// In both outcomes error holds the reason for the damage; why a move failed goes only to the log.
PlistFile::Result PlistFile::setAside(const std::string& path, const char* what, const std::string& why,
                                      const char* outcome) {
    Result result;
    result.error = why;
    std::string failure;
    result.asidePath = moveAside(path, &failure);
    if (!result.asidePath.empty()) {
        result.load = Load::MovedAside;
        Log::warning("%s %s is damaged (%s); moved aside to %s, %s", what, path.c_str(), why.c_str(),
                     result.asidePath.c_str(), outcome);
        return result;
    }
    result.load = Load::Stuck;
    Log::error("%s %s is damaged (%s) and cannot be moved aside (%s); it will not be overwritten", what,
               path.c_str(), why.c_str(), failure.c_str());
    return result;
}

std::string PlistFile::moveAside(const std::string& path, std::string* error) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ec;
    // A POSIX rename replaces an existing target, so each name is tested first: the bare stamp,
    // then "-1" up to "-99". Only a taken name leads to another try; a failed rename ends the
    // loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = path + ".corrupt-" + stamp;
        if (attempt)
            aside.append("-").append(std::to_string(attempt));
        if (std::filesystem::exists(aside, ec))
            continue;
        std::filesystem::rename(path, aside, ec);
        if (!ec)
            return aside;
        break;
    }
    // After 100 taken names the last exists call has left ec clear, which tells that case from a
    // failed rename.
    if (error)
        *error = ec ? ec.message() : "every name beside it is taken";
    return {};
}

PlistFile::Result PlistFile::load(const std::string& path, PropertyValue::Dictionary& out, const char* what,
                                  const Validator& validate) {
    return loadRoot(path, out, what, &PlistFile::parse, validate);
}

PlistFile::Result PlistFile::load(const std::string& path, PropertyValue::Array& out, const char* what) {
    // loadRoot both tests and calls its validator, so an empty function of the right type is
    // passed; nullptr would not compile.
    return loadRoot(path, out, what, &PlistFile::parseArray,
                    std::function<bool(const PropertyValue::Array&, std::string*)>());
}

bool PlistFile::write(const std::string& path, const PropertyValue::Dictionary& content, std::string* error) {
    // Encoding comes before the file is touched: when it fails, the && skips the write and the old
    // file stays.
    std::optional<PropertyValue::Data> bytes = PropertyValue(content).toBinaryPlist(error);
    return bytes && AtomicFile::write(path, *bytes, error);
}

bool PlistFile::write(const std::string& path, const PropertyValue::Array& content, std::string* error) {
    std::optional<PropertyValue::Data> bytes = PropertyValue(content).toBinaryPlist(error);
    return bytes && AtomicFile::write(path, *bytes, error);
}

} // namespace platform
