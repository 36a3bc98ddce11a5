#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform {

// A property-list file whose root is a dictionary (or, for lists, an array): the file form of the defaults
// store, the cloud store and the keychain. Writes are atomic. A file that exists but cannot be read or is not
// such a dictionary is moved aside (kept for inspection, never overwritten) and reported, so that the caller
// starts afresh without destroying what might still be recovered; one that its permissions keep from being
// read stays where it is, and the caller must not write over it.
class PlistFile {
public:
    enum class Load {
        Missing,    // no file: start empty
        Loaded,     // `out` holds the content
        MovedAside, // damaged: renamed to `asidePath`, start empty
        Stuck,      // not readable for its permissions, or damaged and could not be moved: the caller must
                    // not write over it
    };

    struct Result {
        Load load = Load::Missing;
        std::string asidePath;
        std::string error;
    };

    // Checks what a readable file holds beyond being a dictionary; false (with `error` filled) makes the
    // file damaged like an unreadable one.
    using Validator = std::function<bool(const PropertyValue::Dictionary& content, std::string* error)>;

    static Result load(const std::string& path, PropertyValue::Dictionary& out, const char* what,
                       const Validator& validate = {});
    // `source` names the file or record in the log line of text read with U+FFFD (see PlistCodec::parse).
    static std::optional<PropertyValue::Dictionary> parse(std::span<const std::uint8_t> bytes,
                                                          std::string* error, std::string_view source = {});
    static bool write(const std::string& path, const PropertyValue::Dictionary& content, std::string* error);
    // Renames what stands at `path` (a damaged file, or a folder in a file's place) to
    // "PATH.corrupt-DATE-TIME" ("-N" added when that is taken), where it is kept and nothing writes over it;
    // the new path, or empty (with `error` filled) when it could not be moved.
    static std::string moveAside(const std::string& path, std::string* error = nullptr);
    // Moves the damaged file aside and says so, as a damaged save is: a warning naming `what` and the file,
    // `why` it is damaged and where it went, then the `outcome` for its owner; an error when it cannot be
    // moved. MovedAside (with `asidePath`) or Stuck.
    static Result setAside(const std::string& path, const char* what, const std::string& why,
                           const char* outcome = "starting afresh");

    // The same for a file whose root is an array.
    static Result load(const std::string& path, PropertyValue::Array& out, const char* what);
    static std::optional<PropertyValue::Array> parseArray(std::span<const std::uint8_t> bytes,
                                                          std::string* error, std::string_view source = {});
    static bool write(const std::string& path, const PropertyValue::Array& content, std::string* error);

private:
    template <class Root, class Parse, class Check>
    static Result loadRoot(const std::string& path, Root& out, const char* what, const Parse& parse,
                           const Check& validate);
};

} // namespace platform
