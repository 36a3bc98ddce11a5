// Any bytes as the address the browser comes back to: the callback test and the query's pairs answer
// without fault, and only an address of the callback's own origin and path is taken for it.
#include "sharing/screens/SHROAuthView.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string callback = "http://127.0.0.1:4711/twitter-callback";
    if (SHROAuthView::isCallbackURL(url, callback) && url.find("/twitter-callback") == std::string::npos)
        std::abort();
    if (const auto params = SHROAuthView::callbackQueryParams(url))
        for (const auto& [name, value] : *params)
            if (name.size() + value.size() > size)
                std::abort();
    (void)SHROAuthView::isCallbackURL(callback, url);
    return 0;
}
