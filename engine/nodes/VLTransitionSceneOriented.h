#pragma once

#include "engine/nodes/VLTransitionScene.h"

#include <cstdint>

// A transition with a direction, 0 or 1; each oriented variant gives the value its meaning.
class VLTransitionSceneOriented : public VLTransitionScene {
public:
    static constexpr std::int32_t kVLTransitionOrientationLeftOver = 0;
    static constexpr std::int32_t kVLTransitionOrientationRightOver = 1;
    static constexpr std::int32_t kVLTransitionOrientationUpOver = 0;
    static constexpr std::int32_t kVLTransitionOrientationDownOver = 1;

    [[nodiscard]] static VLTransitionSceneOriented* transitionWithDuration(float duration, VLScene* scene,
                                                                           std::int32_t orientation);

    using VLTransitionScene::initWithDuration;
    // The scene order is already chosen when the orientation is stored.
    [[nodiscard]] virtual bool initWithDuration(float duration, VLScene* scene, std::int32_t orientation);

    std::int32_t orientation() const { return _orientation; }

private:
    std::int32_t _orientation = 0;
};
