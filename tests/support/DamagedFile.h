#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// The ways a stored file is found damaged on disk, for the tests of its reader.
enum class Damage {
    RandomBytes, // replaced by 4 KiB of random bytes
    CutShort,    // cut to half its length
    Huge,        // grown to 300 MB, sparse (it takes no disk), far over any file's limit
};

inline const char* damageName(Damage damage) {
    switch (damage) {
    case Damage::RandomBytes:
        return "4 KiB of random bytes";
    case Damage::CutShort:
        return "cut short";
    case Damage::Huge:
        return "300 MB";
    }
    return "?";
}

inline constexpr std::uint64_t kHugeFileBytes = 300'000'000;

inline void damageFile(const std::string& path, Damage damage) {
    switch (damage) {
    case Damage::RandomBytes: {
        std::mt19937 random(4096);
        std::string bytes(4096, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        break;
    }
    case Damage::CutShort:
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        break;
    case Damage::Huge:
        std::filesystem::resize_file(path, kHugeFileBytes);
        break;
    }
}

// What the whole process (every thread of it) has read from files so far, as /proc/self/io counts it:
// a test compares it before and after to show that a file was not read.
inline std::uint64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}
