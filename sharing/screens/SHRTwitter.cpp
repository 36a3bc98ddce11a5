#include "sharing/screens/SHRTwitter.h"

#include "platform/DispatchQueue.h"
#include "platform/Log.h"

std::string SHRTwitter::sharerTitle() const {
    return "Twitter";
}

std::string SHRTwitter::sharerId() const {
    return "SHRTwitter";
}

bool SHRTwitter::send() {
    platform::Log::info("sharing to %s (%s):\n%s", sharerTitle().c_str(), sharerId().c_str(),
                        item()->description().c_str());
    platform::DispatchQueue::main().async([self = RefPtr<SHRTwitter>(this)] { self->sendDidFinish(); });
    return true;
}
