#pragma once

#include <optional>
#include <string>

// A failure of the crash reporter: the domain "CrashReporterErrorDomain", a code, a description the player's
// language can replace, and the operating system's error number underneath when the system refused.
class CrashReporterError {
public:
    static constexpr const char* kDomain = "CrashReporterErrorDomain";
    enum Code { Unknown = 0, OperatingSystem = 1, InvalidCrashReport = 2, ResourceBusy = 3 };

    CrashReporterError() = default;
    // The description is looked up as a localisation key; a missing entry gives the key itself.
    static CrashReporterError localized(Code code, const std::string& key,
                                        std::optional<int> posixError = std::nullopt);
    // The description as it stands, untranslated.
    static CrashReporterError verbatim(Code code, std::string description);

    const char* domain() const { return kDomain; }
    Code code() const { return _code; }
    const std::string& description() const { return _description; }
    // The errno value underneath an operating-system failure.
    std::optional<int> posixError() const { return _posixError; }

private:
    CrashReporterError(Code code, std::string description, std::optional<int> posixError)
        : _code(code), _description(std::move(description)), _posixError(posixError) {}

    Code _code = Unknown;
    std::string _description;
    std::optional<int> _posixError;
};
