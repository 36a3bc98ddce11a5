// The session manager's files as a crash, a full disk or another program may leave them: the permissions
// file and a session's facts are read or refused, never half-read.
#include "betatest/BKSessionManager.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)BKSessionManager::readPermissions(bytes);
    if (const auto session = BKSessionManager::readSessionFile(bytes))
        if (!session->at("session_id").string())
            std::abort();
    return 0;
}
