/*
 * Gives 480 by 320 unless both window dimensions are positive; a page gets that less the bar, so
 * 480 by 288.
 */
#include "sharing/screens/ShareScreenSize.h"

#include "engine/core/scene/VLDirector.h"
#include "sharing/screens/ShareNavigation.h"

CGSize shareScreenSize() {
    const CGSize window = VLDirector::sharedDirector()->winSize();
    return window.width > 0 && window.height > 0 ? window : CGSize{480, 320};
}

CGSize sharePageSize() {
    const CGSize window = shareScreenSize();
    return CGSize{window.width, window.height - ShareNavigation::kBarHeight};
}
