// Any bytes as a token reply: the token takes its three fields or leaves them empty, and signs a request.
#include "sharing/oauth/OAMutableURLRequest.h"
#include "sharing/oauth/OAToken.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const OAToken token = OAToken::withHTTPResponseBody(body);
    if (token.key().size() > size || token.secret().size() > size || token.sessionHandle().size() > size)
        std::abort();
    auto request = RefPtr<OAMutableURLRequest>::make("https://api.example/p?" + std::string(body),
                                                     OAConsumer("ck", "cs"), token, "", nullptr, "N", "1");
    request->prepare();
    if (request->signature().size() != 28)
        std::abort();
    return 0;
}
