#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The symbol a frame lies in: its name, start address and end address (0 when the report has none).
class TelemetryCrashReportSymbolInfo {
public:
    TelemetryCrashReportSymbolInfo(std::string symbolName, std::uint64_t startAddress,
                                   std::uint64_t endAddress)
        : _symbolName(std::move(symbolName)), _startAddress(startAddress), _endAddress(endAddress) {}

    const std::string& symbolName() const { return _symbolName; }
    std::uint64_t startAddress() const { return _startAddress; }
    std::uint64_t endAddress() const { return _endAddress; }

private:
    std::string _symbolName;
    std::uint64_t _startAddress;
    std::uint64_t _endAddress;
};
