#include "app/shell/WKL_IAP.h"

#include <mutex>

WKL_IAP* WKL_IAP::sharedHelper() {
    // The queue comes first so that it is still there when the helper goes at the process's end.
    static platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue();
    static RefPtr<WKL_IAP> instance;
    static std::once_flag once;
    std::call_once(once, [] {
        instance = RefPtr<WKL_IAP>::make();
        if (!instance->init(queue))
            instance.reset();
    });
    return instance.get();
}

bool WKL_IAP::init(platform::PaymentQueue& queue) {
    return initWithProductIdentifiers({kLargeToolbox, kLargeTreasure, kSmallToolBox, kSmallTreasure}, queue);
}

int WKL_IAP::getINappIdFromProdIdentifier(std::optional<std::string_view> identifier) {
    if (!identifier)
        return -1;
    const std::string_view products[] = {kLargeToolbox, kLargeTreasure, kSmallToolBox, kSmallTreasure};
    for (int index = 0; index < 4; ++index)
        if (*identifier == products[index])
            return index;
    return -1;
}
