#pragma once

#include "sharing/SHRScreenHost.h"

// Shows the sharing kit's screens as the root view controller's modal screen, so that the lifecycle's
// handlers stand aside while one is up (the director is then not the visible view controller). The root
// controller is looked up at each call: the kit is configured before the window exists.
class SharingScreenHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool animated) override;
    // The screen goes at once; the completion follows from the main queue.
    void dismissViewController(SHRViewController* screen, bool animated,
                               std::function<void()> completion) override;
};
