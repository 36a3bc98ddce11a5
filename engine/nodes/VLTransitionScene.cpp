#include "engine/nodes/VLTransitionScene.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLCamera.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"

#include <cmath>

namespace {

void putAtRest(VLScene* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition({0, 0});
    scene->setScale(1.0f);
    scene->setRotation(0);
    scene->camera()->restore();
}

} // namespace

VLTransitionScene* VLTransitionScene::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionScene>(duration, scene);
}

bool VLTransitionScene::initWithDuration(float duration, VLScene* scene) {
    VLDirector* director = VLDirector::sharedDirector();
    if (!scene) {
        platform::Log::warning("VLTransitionScene: no scene to move to");
        return false;
    }
    if (scene == director->runningScene()) {
        platform::Log::warning("VLTransitionScene: the scene to move to is the one already running");
        return false;
    }
    if (!std::isfinite(duration) || duration < 0) {
        platform::Log::warning("VLTransitionScene: duration %g s refused", duration);
        return false;
    }
    if (!VLScene::init())
        return false;
    _duration = duration;
    _inScene = scene;
    _outScene = dynamic_cast<VLScene*>(director->runningScene());
    if (!_outScene && director->runningScene())
        platform::Log::warning("VLTransitionScene: the running scene is no VLScene; it is not moved out");
    sceneOrder();
    return true;
}

void VLTransitionScene::sceneOrder() {
    _inSceneOnTop = true;
}

void VLTransitionScene::draw() {
    VLScene::draw();
    VLScene* first = _inSceneOnTop ? _outScene.get() : _inScene.get();
    VLScene* second = _inSceneOnTop ? _inScene.get() : _outScene.get();
    if (first)
        first->visit();
    if (second)
        second->visit();
}

void VLTransitionScene::onEnter() {
    VLScene::onEnter();
    VLDirector::sharedDirector()->touchDispatcher()->setDispatchEvents(false);
    if (_outScene)
        _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void VLTransitionScene::onExit() {
    VLScene::onExit();
    VLDirector::sharedDirector()->touchDispatcher()->setDispatchEvents(true);
    if (_outScene)
        _outScene->onExit();
    if (_handedOver) {
        _inScene->onEnterTransitionDidFinish();
    } else {
        // Taken off the screen before the hand-over (the director ended, or another scene replaced this
        // one): the incoming scene will never run, so it leaves the stage instead of finishing its entrance.
        _inScene->onExitTransitionDidStart();
        _inScene->onExit();
        // The director enters no scene that follows a transition, trusting the transition to have done it;
        // a scene that replaced this one early has not been entered by anyone yet.
        VLNode* next = VLDirector::sharedDirector()->nextScene();
        if (next && next != _inScene.get() && !next->isRunning() &&
            !dynamic_cast<VLTransitionSceneProtocol*>(next)) {
            next->onEnter();
            next->onEnterTransitionDidFinish();
        }
    }
}

void VLTransitionScene::cleanup() {
    VLScene::cleanup();
    if (_handedOver) {
        if (_sendCleanupToScene && _outScene)
            _outScene->cleanup();
        return;
    }
    // Neither scene is going anywhere now: the incoming one is dropped, and the outgoing one goes with the
    // transition when the operation that removes it cleans up.
    _inScene->cleanup();
    if (_outScene && VLDirector::sharedDirector()->sendCleanupToScene())
        _outScene->cleanup();
}

void VLTransitionScene::finish() {
    putAtRest(_inScene.get(), true);
    if (_outScene)
        putAtRest(_outScene.get(), false);
    schedule(&VLTransitionScene::setNewScene, 0);
}

void VLTransitionScene::setNewScene(float) {
    unschedule(&VLTransitionScene::setNewScene);
    VLDirector* director = VLDirector::sharedDirector();
    // Read before replaceScene sets it: the value left by whatever installed this transition.
    _sendCleanupToScene = director->sendCleanupToScene();
    _handedOver = true;
    director->replaceScene(_inScene.get());
    if (_outScene)
        _outScene->setVisible(true);
}

void VLTransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    if (_outScene)
        _outScene->setVisible(false);
}
