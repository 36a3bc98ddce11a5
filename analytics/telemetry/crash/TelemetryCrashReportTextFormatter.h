#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include <cstdint>
#include <string>

// A decoded crash report as a plain-text crash log in the "Report Version:  104" layout: the header, the
// exception, each thread's frames with their images and symbols, the crashed thread's registers, and the
// loaded images. "???" stands for every value the report lacks.
class TelemetryCrashReportTextFormatter {
public:
    enum TextFormat { TextFormatiOS = 0 };
    // The only encoding this system's text has.
    static constexpr int kUTF8StringEncoding = 4;

    TelemetryCrashReportTextFormatter(int textFormat = TextFormatiOS,
                                      int stringEncoding = kUTF8StringEncoding)
        : _textFormat(textFormat), _stringEncoding(stringEncoding) {}

    // The text as UTF-8 bytes; text in the report that is not UTF-8 comes out with U+FFFD in its place.
    std::string formatReport(const TelemetryCrashReport& report) const;

    static std::string stringValueForCrashReport(const TelemetryCrashReport& report,
                                                 int textFormat = TextFormatiOS);
    // One frame's line: its number, its image's file name, its address and where it lies.
    static std::string formatStackFrame(const TelemetryCrashReportStackFrameInfo& frame, long frameIndex,
                                        const TelemetryCrashReport& report, bool lp64);

    int textFormat() const { return _textFormat; }
    int stringEncoding() const { return _stringEncoding; }

private:
    int _textFormat;
    int _stringEncoding;
};
