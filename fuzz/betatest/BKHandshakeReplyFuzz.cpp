// The beta service's handshake reply, as untrusted as any network reply: read as permissions only when it is
// a map, and a token not plainly recognised (no "valid", or one that is not a true number) grants nothing.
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
        const auto valid = reply->dictionary.find("valid");
        if (p.applicationTokenValid !=
            (valid != reply->dictionary.end() && valid->second.isNumber() && valid->second.toBool()))
            std::abort();
    } else if (why.empty()) {
        std::abort(); // a refusal says what came instead
    }
    return 0;
}
