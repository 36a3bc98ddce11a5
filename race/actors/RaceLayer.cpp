/*
 * Gives layers without hittable objects one static empty list, returned by reference.
 */
#include "race/actors/RaceLayer.h"

#include "race/actors/GameObject.h"

const std::vector<RefPtr<GameObject>>& RaceLayer::getGameObjectArray() const {
    static const std::vector<RefPtr<GameObject>> none;
    return none;
}
