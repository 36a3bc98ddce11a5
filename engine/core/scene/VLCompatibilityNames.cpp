// The engine's older operation names that need more than their class's header: each forwards to the
// director's services.

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/core/time/VLScheduler.h"

VLScheduler* VLScheduler::sharedScheduler() {
    return VLDirector::sharedDirector()->scheduler();
}

VLActionManager* VLActionManager::sharedManager() {
    return VLDirector::sharedDirector()->actionManager();
}

VLTouchDispatcher* VLTouchDispatcher::sharedDispatcher() {
    return VLDirector::sharedDirector()->touchDispatcher();
}
