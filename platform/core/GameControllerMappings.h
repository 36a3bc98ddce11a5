#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Controller mappings in SDL's text form, one a line ("GUID,name,a:b0,...,platform:Linux,"), as the
// community's gamecontrollerdb.txt keeps them. Lines for other platforms are passed over, blank lines and
// "#" comments too; a line SDL refuses, one too long or one holding control characters is refused. Each
// read writes one log line; what SDL already knows stays.
class GameControllerMappings {
public:
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;

    struct Result {
        int added = 0;   // new or changed mappings
        int refused = 0; // lines that are no mapping
    };

    // Needs SDL's controller support started. `source` names the text in the log line.
    static Result addFromText(std::string_view text, const std::string& source);
    // A missing file adds nothing and says nothing; one that cannot be read or is too large is logged.
    static Result addFromFile(const std::string& path);
};

} // namespace platform
