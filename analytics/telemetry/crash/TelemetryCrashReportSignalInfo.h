#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The signal that ended the process: its name ("SIGSEGV"), its code's name ("SEGV_MAPERR") and the
// faulting address.
class TelemetryCrashReportSignalInfo {
public:
    TelemetryCrashReportSignalInfo(std::string name, std::string code, std::uint64_t address)
        : _name(std::move(name)), _code(std::move(code)), _address(address) {}

    const std::string& name() const { return _name; }
    const std::string& code() const { return _code; }
    std::uint64_t address() const { return _address; }

private:
    std::string _name;
    std::string _code;
    std::uint64_t _address;
};
