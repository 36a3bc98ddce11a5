#include "analytics/telemetry/crash/TelemetryCrashReportBinaryImageInfo.h"

#include "platform/core/Digest.h"

#include <utility>

TelemetryCrashReportBinaryImageInfo::TelemetryCrashReportBinaryImageInfo(
    std::optional<TelemetryCrashReportProcessorInfo> codeType, std::uint64_t baseAddress, std::uint64_t size,
    std::string name, std::optional<std::span<const std::uint8_t>> uuid)
    : _codeType(std::move(codeType)), _imageBaseAddress(baseAddress), _imageSize(size),
      _imageName(std::move(name)), _hasImageUUID(uuid.has_value()),
      _imageUUID(uuid ? platform::Digest::hex(*uuid) : std::string()) {}

bool TelemetryCrashReportBinaryImageInfo::contains(std::uint64_t address) const {
    // Subtracting first keeps an image that ends at the top of the address space from wrapping.
    return address >= _imageBaseAddress && address - _imageBaseAddress < _imageSize;
}
