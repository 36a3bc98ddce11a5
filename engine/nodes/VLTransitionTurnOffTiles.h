#pragma once

#include "engine/nodes/VLTransitionEaseScene.h"
#include "engine/nodes/VLTransitionScene.h"

// The outgoing scene, on top, disappears tile by tile in random order over the incoming one.
class VLTransitionTurnOffTiles : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionTurnOffTiles* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override { return action; }

    // 12 rows and as many columns as keep the tiles near square.
    static CGSize tilesGridSize();

protected:
    void sceneOrder() override;
};

// The outgoing scene fades out tile by tile towards the top-right corner.
class VLTransitionFadeTR : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionFadeTR* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override { return action; }
    virtual VLActionInterval* actionWithSize(CGSize size);

protected:
    void sceneOrder() override;
};

// Towards the bottom-left corner.
class VLTransitionFadeBL : public VLTransitionFadeTR {
public:
    [[nodiscard]] static VLTransitionFadeBL* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* actionWithSize(CGSize size) override;
};

// Upwards, row by row.
class VLTransitionFadeUp : public VLTransitionFadeTR {
public:
    [[nodiscard]] static VLTransitionFadeUp* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* actionWithSize(CGSize size) override;
};

// Downwards, row by row.
class VLTransitionFadeDown : public VLTransitionFadeTR {
public:
    [[nodiscard]] static VLTransitionFadeDown* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* actionWithSize(CGSize size) override;
};

// The outgoing scene splits into three columns that slide away, the scenes swap, and the incoming scene's
// columns slide back together. The transition's own grid carries both scenes.
class VLTransitionSplitCols : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionSplitCols* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override;
    virtual VLActionInterval* action();
};

// The same with three rows.
class VLTransitionSplitRows : public VLTransitionSplitCols {
public:
    [[nodiscard]] static VLTransitionSplitRows* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* action() override;
};
