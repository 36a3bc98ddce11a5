/*
 * Builds errors through two factories: one looks its key up at creation and stores the resulting
 * text, the other moves in the caller's text without an errno.
 */
#include "analytics/crashasync/CrashReporterError.h"

#include "platform/core/Localization.h"

CrashReporterError CrashReporterError::localized(Code code, const std::string& key,
                                                 std::optional<int> posixError) {
    return CrashReporterError(code, platform::Localization::localized(key), posixError);
}

CrashReporterError CrashReporterError::verbatim(Code code, std::string description) {
    return CrashReporterError(code, std::move(description), std::nullopt);
}
