#pragma once

#include "engine/nodes/VLTransitionScene.h"

// Turns the outgoing scene away like the page of a book, or, backwards, lays the incoming scene down like a
// page turned back.
class VLTransitionPageTurn : public VLTransitionScene {
public:
    [[nodiscard]] static VLTransitionPageTurn* transitionWithDuration(float duration, VLScene* scene,
                                                                      bool backwards);

    using VLTransitionScene::initWithDuration;
    // Stores the direction first: the scene order reads it.
    [[nodiscard]] virtual bool initWithDuration(float duration, VLScene* scene, bool backwards);

    bool back() const { return _back; }
    // 16 x 12 cells on a landscape screen, else 12 x 16.
    static CGSize pageGridSize();
    VLActionInterval* actionWithSize(CGSize size);
    void onEnter() override;

protected:
    void sceneOrder() override;

private:
    bool _back = false;
};
