/*
 * Carries a report's two application strings as one value: the constructor takes them by value and
 * moves them in, and the getters lend references that stay valid only while the object lives.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The application a crash report comes from.
class TelemetryCrashReportApplicationInfo {
public:
    TelemetryCrashReportApplicationInfo(std::string applicationIdentifier, std::string applicationVersion)
        : _applicationIdentifier(std::move(applicationIdentifier)),
          _applicationVersion(std::move(applicationVersion)) {}

    const std::string& applicationIdentifier() const { return _applicationIdentifier; }
    const std::string& applicationVersion() const { return _applicationVersion; }

private:
    std::string _applicationIdentifier;
    std::string _applicationVersion;
};
