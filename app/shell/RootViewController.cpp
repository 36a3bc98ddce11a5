#include "app/shell/RootViewController.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"

namespace {

// The progress overlay stays above whatever screen is presented.
constexpr int kPresentedZ = 0;
constexpr int kHudZ = 100;

} // namespace

RootViewController* RootViewController::controllerWithRootViewController(VLDirector* director) {
    return newAutoreleased<RootViewController>(director);
}

RootViewController::RootViewController(VLDirector* director)
    : _director(director), _view(RefPtr<VLNode>::make()) {
    _view->onEnter();
    _view->onEnterTransitionDidFinish();
    if (director)
        director->setNotificationNode(_view.get());
}

RootViewController::~RootViewController() {
    if (VLDirector* director = _director.get(); director && director->notificationNode() == _view.get())
        director->setNotificationNode(nullptr);
    _view->onExitTransitionDidStart();
    _view->onExit();
    _view->cleanup();
}

void RootViewController::setHud(VLNode* hud) {
    if (_hud == hud)
        return;
    if (_hud)
        _view->removeChild(_hud.get(), true);
    _hud = hud;
    if (hud)
        _view->addChild(hud, kHudZ);
}

void RootViewController::presentViewController(VLNode* screen) {
    if (_presented == screen)
        return;
    dismissViewController();
    if (!screen)
        return;
    _presented = screen;
    _view->addChild(screen, kPresentedZ);
}

void RootViewController::dismissViewController() {
    if (!_presented)
        return;
    _view->removeChild(_presented.get(), true);
    _presented = nullptr;
}
