/*
 * Adds an orientation number to the basic transition, stored as given while the transition is
 * initialised.
 */
#include "engine/nodes/VLTransitionSceneOriented.h"

VLTransitionSceneOriented* VLTransitionSceneOriented::transitionWithDuration(float duration, VLScene* scene,
                                                                             std::int32_t orientation) {
    return create<VLTransitionSceneOriented>(duration, scene, orientation);
}

bool VLTransitionSceneOriented::initWithDuration(float duration, VLScene* scene, std::int32_t orientation) {
    // When the base refuses, create() returns null and no orientation is stored.
    if (!VLTransitionScene::initWithDuration(duration, scene))
        return false;
    _orientation = orientation;
    return true;
}
