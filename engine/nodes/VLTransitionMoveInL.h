#pragma once

#include "engine/nodes/VLTransitionEaseScene.h"
#include "engine/nodes/VLTransitionScene.h"

// The incoming scene moves in from the left over the outgoing one, which stays.
class VLTransitionMoveInL : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionMoveInL* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override;
    virtual VLActionInterval* action();
    // Places the scenes before the actions start.
    virtual void initScenes();
};

// From the right.
class VLTransitionMoveInR : public VLTransitionMoveInL {
public:
    [[nodiscard]] static VLTransitionMoveInR* transitionWithDuration(float duration, VLScene* scene);
    void initScenes() override;
};

// From the top.
class VLTransitionMoveInT : public VLTransitionMoveInL {
public:
    [[nodiscard]] static VLTransitionMoveInT* transitionWithDuration(float duration, VLScene* scene);
    void initScenes() override;
};

// From the bottom.
class VLTransitionMoveInB : public VLTransitionMoveInL {
public:
    [[nodiscard]] static VLTransitionMoveInB* transitionWithDuration(float duration, VLScene* scene);
    void initScenes() override;
};

// The incoming scene slides in from the left and pushes the outgoing one out; the two overlap by half a
// point.
class VLTransitionSlideInL : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionSlideInL* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override;
    virtual VLActionInterval* action();
    virtual void initScenes();

protected:
    void sceneOrder() override;
};

// From the right.
class VLTransitionSlideInR : public VLTransitionSlideInL {
public:
    [[nodiscard]] static VLTransitionSlideInR* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};

// From the top.
class VLTransitionSlideInT : public VLTransitionSlideInL {
public:
    [[nodiscard]] static VLTransitionSlideInT* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};

// From the bottom.
class VLTransitionSlideInB : public VLTransitionSlideInL {
public:
    [[nodiscard]] static VLTransitionSlideInB* transitionWithDuration(float duration, VLScene* scene);
    VLActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};
