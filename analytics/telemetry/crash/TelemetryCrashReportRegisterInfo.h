/*
 * Pairs a register's name with its value as 64 bits whatever the thread's register width, so code
 * that prints it has to choose the number of digits.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One register of a thread: its name and value.
class TelemetryCrashReportRegisterInfo {
public:
    TelemetryCrashReportRegisterInfo(std::string registerName, std::uint64_t registerValue)
        : _registerName(std::move(registerName)), _registerValue(registerValue) {}

    const std::string& registerName() const { return _registerName; }
    std::uint64_t registerValue() const { return _registerValue; }

private:
    std::string _registerName;
    std::uint64_t _registerValue;
};
