#include "sharing/screens/ShareScreenSize.h"

#include "engine/core/scene/VLDirector.h"

CGSize shareScreenSize() {
    const CGSize window = VLDirector::sharedDirector()->winSize();
    return window.width > 0 && window.height > 0 ? window : CGSize{480, 320};
}
