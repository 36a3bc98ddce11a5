#pragma once

#include "analytics/crashasync/CrashReporterError.h"
#include "analytics/telemetry/crash/TelemetryCrashReportApplicationInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportBinaryImageInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportExceptionInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportMachExceptionInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportMachineInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportProcessInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportSignalInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportSystemInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportThreadInfo.h"
#include "analytics/telemetry/crash/wkcrash.pb-c.h"

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// A crash report file, decoded and checked: "wkcrash", a version byte 1, then one wkcrash.CrashReport
// message. Every part is an immutable value; a file that fails any check gives no report at all, only an
// error of code 2 (invalid crash report) that says what was wrong; of a message that does not unpack, the
// error says only that, and a warning in the log says where its bytes end or go wrong. The report keeps the
// unpacked message for its whole life.
class TelemetryCrashReport : public Ref {
public:
    static constexpr std::string_view kMagic = "wkcrash";
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kMaxMachExceptionCodes = 255;

    struct MessageDeleter {
        void operator()(Wkcrash__CrashReport* message) const;
    };
    using Message = std::unique_ptr<Wkcrash__CrashReport, MessageDeleter>;

    // The report, or null with `error` saying why (the first failed check).
    static RefPtr<TelemetryCrashReport> initWithData(std::span<const std::uint8_t> data,
                                                     CrashReporterError* error = nullptr);
    // The file's header checked and its message unpacked, or null with `error` (and the log's warning).
    static Message decodeCrashData(std::span<const std::uint8_t> data, CrashReporterError* error = nullptr);

    // Each turns one part of an unpacked message into its value, or fails with `error` (a missing part or
    // field). Given a part the decoder itself produced, only the checks beyond the schema's can fail.
    static std::optional<TelemetryCrashReportSystemInfo>
    extractSystemInfo(const Wkcrash__CrashReport__SystemInfo* systemInfo, CrashReporterError* error);
    static std::optional<TelemetryCrashReportMachineInfo>
    extractMachineInfo(const Wkcrash__CrashReport__MachineInfo* machineInfo, CrashReporterError* error);
    static std::optional<TelemetryCrashReportProcessorInfo>
    extractProcessorInfo(const Wkcrash__CrashReport__Processor* processor, CrashReporterError* error);
    static std::optional<TelemetryCrashReportApplicationInfo>
    extractApplicationInfo(const Wkcrash__CrashReport__ApplicationInfo* applicationInfo,
                           CrashReporterError* error);
    static std::optional<TelemetryCrashReportProcessInfo>
    extractProcessInfo(const Wkcrash__CrashReport__ProcessInfo* processInfo, CrashReporterError* error);
    static std::optional<TelemetryCrashReportSignalInfo>
    extractSignalInfo(const Wkcrash__CrashReport__Signal* signal, CrashReporterError* error);
    static std::optional<TelemetryCrashReportMachExceptionInfo>
    extractMachExceptionInfo(const Wkcrash__CrashReport__Signal__MachException* exception,
                             CrashReporterError* error);
    static std::optional<TelemetryCrashReportThreadInfo>
    extractThreadInfo(const Wkcrash__CrashReport__Thread* thread, CrashReporterError* error);
    static std::optional<TelemetryCrashReportStackFrameInfo>
    extractStackFrameInfo(const Wkcrash__CrashReport__Thread__StackFrame* frame, CrashReporterError* error);
    static std::optional<TelemetryCrashReportSymbolInfo>
    extractSymbolInfo(const Wkcrash__CrashReport__Symbol* symbol, CrashReporterError* error);
    static std::optional<TelemetryCrashReportBinaryImageInfo>
    extractImageInfo(const Wkcrash__CrashReport__BinaryImage* image, CrashReporterError* error);
    static std::optional<TelemetryCrashReportExceptionInfo>
    extractExceptionInfo(const Wkcrash__CrashReport__Exception* exception, CrashReporterError* error);

    const TelemetryCrashReportSystemInfo& systemInfo() const { return *_systemInfo; }
    const std::optional<TelemetryCrashReportMachineInfo>& machineInfo() const { return _machineInfo; }
    const TelemetryCrashReportApplicationInfo& applicationInfo() const { return *_applicationInfo; }
    const std::optional<TelemetryCrashReportProcessInfo>& processInfo() const { return _processInfo; }
    const TelemetryCrashReportSignalInfo& signalInfo() const { return *_signalInfo; }
    const std::optional<TelemetryCrashReportMachExceptionInfo>& machExceptionInfo() const {
        return _machExceptionInfo;
    }
    const std::vector<TelemetryCrashReportThreadInfo>& threads() const { return _threads; }
    const std::vector<TelemetryCrashReportBinaryImageInfo>& images() const { return _images; }
    const std::optional<TelemetryCrashReportExceptionInfo>& exceptionInfo() const { return _exceptionInfo; }
    // The report's own identifier (16 bytes), when it has one.
    const std::optional<std::array<std::uint8_t, 16>>& uuidRef() const { return _uuid; }

    bool hasMachineInfo() const { return _machineInfo.has_value(); }
    bool hasProcessInfo() const { return _processInfo.has_value(); }
    bool hasExceptionInfo() const { return _exceptionInfo.has_value(); }

    // The first image that holds the address (base <= address < base + size), or null.
    const TelemetryCrashReportBinaryImageInfo* imageForAddress(std::uint64_t address) const;

private:
    Message _decoder;
    std::optional<std::array<std::uint8_t, 16>> _uuid;
    std::optional<TelemetryCrashReportSystemInfo> _systemInfo;
    std::optional<TelemetryCrashReportMachineInfo> _machineInfo;
    std::optional<TelemetryCrashReportApplicationInfo> _applicationInfo;
    std::optional<TelemetryCrashReportProcessInfo> _processInfo;
    std::optional<TelemetryCrashReportSignalInfo> _signalInfo;
    std::optional<TelemetryCrashReportMachExceptionInfo> _machExceptionInfo;
    std::vector<TelemetryCrashReportThreadInfo> _threads;
    std::vector<TelemetryCrashReportBinaryImageInfo> _images;
    std::optional<TelemetryCrashReportExceptionInfo> _exceptionInfo;
};
