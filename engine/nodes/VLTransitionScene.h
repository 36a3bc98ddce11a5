#pragma once

#include "engine/core/scene/VLTransitionSceneProtocol.h"
#include "engine/nodes/VLScene.h"

#include <utility>

class VLActionInterval;

// A scene that the director runs for a while in place of the scene to come. It holds the outgoing scene
// (the one running when it was made) and the incoming one, draws both itself and animates them with
// ordinary actions; neither is its child. While it runs, touches are not dispatched.
//
// Sequence, for variants: onEnter() (the base first: touches off, the outgoing scene starts exiting, the
// incoming scene enters), then actions whose last step calls finish(). finish() puts both scenes at rest and
// schedules the hand-over, which replaces the transition by the incoming scene on a later scheduler update.
// onExit() lets the outgoing scene exit and the incoming one finish entering, and turns touches back on.
// A transition taken off the screen before it hands over lets the incoming scene exit instead, and cleans
// it up with itself, so that no scene is left entered (with its touch handlers registered) but never run.
class VLTransitionScene : public VLScene, public VLTransitionSceneProtocol {
public:
    [[nodiscard]] static VLTransitionScene* transitionWithDuration(float duration, VLScene* scene);

    // The designated initialiser. A null incoming scene, or the running scene itself, is refused with a log
    // line, as is a negative or non-finite duration.
    [[nodiscard]] virtual bool initWithDuration(float duration, VLScene* scene);

    VLScene* inScene() const { return _inScene.get(); }
    // Null when nothing was running.
    VLScene* outScene() const { return _outScene.get(); }
    float duration() const { return _duration; }
    bool isInSceneOnTop() const { return _inSceneOnTop; }
    bool sendCleanupToScene() const { return _sendCleanupToScene; }

    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Ends the animation; a variant's actions call it last.
    void finish();
    // Shows the incoming scene and hides the outgoing one; variants call it halfway.
    void hideOutShowIn();

protected:
    // Chooses the drawing order; the base draws the incoming scene on top. Called once, by the initialiser.
    virtual void sceneOrder();
    void setInSceneOnTop(bool onTop) { _inSceneOnTop = onTop; }

    // Creates, initialises and autoreleases a transition of class T; null when the initialiser refuses.
    template <class T, class... Args>
    [[nodiscard]] static T* create(Args&&... args) {
        auto* transition = newAutoreleased<T>();
        return transition->initWithDuration(std::forward<Args>(args)...) ? transition : nullptr;
    }

private:
    // The scheduled step that hands the screen over to the incoming scene.
    void setNewScene(float dt);

    RefPtr<VLScene> _inScene;
    RefPtr<VLScene> _outScene;
    float _duration = 0;
    bool _inSceneOnTop = true;
    bool _sendCleanupToScene = false;
    bool _handedOver = false;
};
