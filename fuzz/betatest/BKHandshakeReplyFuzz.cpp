// The beta service's handshake reply, as untrusted as any network reply: read as permissions only when it is
// a map whose values have the right types, and a refused token never grants anything.
#include "betatest/BKSessionManager.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto reply = BKSessionManager::readHandshakeReply(std::span<const std::uint8_t>(data, size), &why);
    if (reply) {
        const auto& p = reply->permissions;
        if (!p.applicationTokenValid && (p.sendsLogs || p.sendsCrashes || p.sendsCheckpoints))
            std::abort();
    } else if (why.empty()) {
        std::abort(); // a refusal says what came instead
    }
    return 0;
}
