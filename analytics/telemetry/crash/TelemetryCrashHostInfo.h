#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string_view>

// The kernel's release as three numbers (major.minor.revision), read from uname; what cannot be read
// stays 0.
class TelemetryCrashHostInfo : public Ref {
public:
    struct Version {
        unsigned major = 0;
        unsigned minor = 0;
        unsigned revision = 0;
    };

    static RefPtr<TelemetryCrashHostInfo> currentHostInfo();
    // The numbers at the start of a release text such as "6.1.0-13-amd64"; false (with what was read)
    // when it does not start with three dotted numbers.
    static bool parseRelease(std::string_view release, Version* version);

    const Version& darwinVersion() const { return _version; }

private:
    Version _version;
};
