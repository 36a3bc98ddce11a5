#pragma once

#include "platform/Ref.h"
#include "platform/RefPtr.h"

class VLDirector;
class VLNode;

// The root of what is on screen around the director: its view is drawn over every scene (the director's
// notification node), it keeps the progress overlay (`hud`), and a modal screen can be presented on it.
// The director is the visible view controller exactly while no modal screen is presented. Owned by the
// application delegate; screens reach it through AppDelegate::getViewController.
class RootViewController : public Ref {
public:
    // A new controller around the director, whose notification node its view becomes; autoreleased.
    [[nodiscard]] static RootViewController* controllerWithRootViewController(VLDirector* director);

    explicit RootViewController(VLDirector* director);
    // Hands the notification node back, so that the view is no longer drawn.
    ~RootViewController() override;

    VLDirector* rootViewController() const { return _director.get(); }
    // Running for as long as the controller lives, so that what it shows is animated and scheduled.
    VLNode* view() const { return _view.get(); }

    // The progress overlay, shown on the view above a modal screen; null takes it away.
    VLNode* hud() const { return _hud.get(); }
    void setHud(VLNode* hud);

    // Shows `screen` over the scenes in place of the director, until it is dismissed. A second
    // presentation replaces the first.
    void presentViewController(VLNode* screen);
    void dismissViewController();
    // The presented screen, or null when the director is the visible view controller.
    VLNode* visibleViewController() const { return _presented.get(); }
    bool isDirectorVisible() const { return !_presented; }

    // There is no navigation bar on this platform; kept as the state it would have.
    void setNavigationBarHidden(bool hidden) { _navigationBarHidden = hidden; }
    bool isNavigationBarHidden() const { return _navigationBarHidden; }

private:
    WeakRef<VLDirector> _director;
    RefPtr<VLNode> _view;
    RefPtr<VLNode> _hud;
    RefPtr<VLNode> _presented;
    bool _navigationBarHidden = false;
};
