#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReportProcessorInfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// One image loaded in the crashed process: where it lay, its path, its code type when known, and its
// identifier (on this system the GNU build-id) as lowercase hexadecimal text, two digits a byte.
class TelemetryCrashReportBinaryImageInfo {
public:
    TelemetryCrashReportBinaryImageInfo(std::optional<TelemetryCrashReportProcessorInfo> codeType,
                                        std::uint64_t baseAddress, std::uint64_t size, std::string name,
                                        std::optional<std::span<const std::uint8_t>> uuid);

    const std::optional<TelemetryCrashReportProcessorInfo>& codeType() const { return _codeType; }
    std::uint64_t imageBaseAddress() const { return _imageBaseAddress; }
    std::uint64_t imageSize() const { return _imageSize; }
    const std::string& imageName() const { return _imageName; }
    bool hasImageUUID() const { return _hasImageUUID; }
    const std::string& imageUUID() const { return _imageUUID; }
    // Whether the address lies in the image: base <= address < base + size.
    bool contains(std::uint64_t address) const;

private:
    std::optional<TelemetryCrashReportProcessorInfo> _codeType;
    std::uint64_t _imageBaseAddress;
    std::uint64_t _imageSize;
    std::string _imageName;
    bool _hasImageUUID;
    std::string _imageUUID;
};
