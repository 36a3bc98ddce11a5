/*
 * Makes the one shared object on the first call and returns it from then on.
 */
#include "career/StatsManager.h"

#include "platform/core/RefPtr.h"

StatsManager* StatsManager::sharedInstance() {
    static const RefPtr<StatsManager> instance = RefPtr<StatsManager>::make();
    return instance.get();
}
