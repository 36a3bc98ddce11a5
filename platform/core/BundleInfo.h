#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The facts of the bundle's "Info.plist": its identity, versions and names, and the screen orientations it
// supports, as the service kits report them. A missing or damaged file (one log line) and a missing key, or
// one of another type, read as absent.
class BundleInfo {
public:
    static constexpr const char* kIdentifier = "CFBundleIdentifier";
    static constexpr const char* kVersion = "CFBundleVersion";
    static constexpr const char* kShortVersion = "CFBundleShortVersionString";
    static constexpr const char* kDisplayName = "CFBundleDisplayName";
    static constexpr const char* kName = "CFBundleName";
    static constexpr const char* kExecutable = "CFBundleExecutable";
    static constexpr const char* kSupportedInterfaceOrientations = "UISupportedInterfaceOrientations";

    // The running bundle's (Paths::bundlePath("Info.plist")), read on first use.
    static const BundleInfo& main();
    explicit BundleInfo(std::string path);

    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::string> identifier() const { return string(kIdentifier); }
    std::optional<std::string> version() const { return string(kVersion); }
    std::optional<std::string> shortVersion() const { return string(kShortVersion); }
    std::optional<std::string> displayName() const { return string(kDisplayName); }
    std::optional<std::string> name() const { return string(kName); }
    std::optional<std::string> executable() const { return string(kExecutable); }
    // The texts of the array; empty when absent.
    std::vector<std::string> supportedInterfaceOrientations() const;

    const std::string& path() const { return _path; }
    // Whether the file was read; false for a missing or damaged one.
    bool loaded() const { return _loaded; }

private:
    std::string _path;
    PropertyValue::Dictionary _entries;
    bool _loaded = false;
};

} // namespace platform
