// The engine's older operation names that need more than their class's header: each forwards to the
// director's services.

#include "engine/core/VLActionManager.h"
#include "engine/core/VLDirector.h"
#include "engine/core/VLScheduler.h"
#include "engine/core/VLTouchDispatcher.h"

VLScheduler* VLScheduler::sharedScheduler() {
    return VLDirector::sharedDirector()->scheduler();
}

VLActionManager* VLActionManager::sharedManager() {
    return VLDirector::sharedDirector()->actionManager();
}

VLTouchDispatcher* VLTouchDispatcher::sharedDispatcher() {
    return VLDirector::sharedDirector()->touchDispatcher();
}
