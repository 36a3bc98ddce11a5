#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/RefPtr.h"

class ControlProfile;
class MainMenuLayer;
class VLMenu;
class VLNode;

// The boat shop under the title menu. For now a framed "Shop" window with a Back button, which returns to
// the career submenu.
class ShopLayer : public VLLayer {
public:
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static ShopLayer* layerWithParent(MainMenuLayer* parent);
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    void showMenu();
    void hideMenu();
    // Back: the shop slides out and the parent opens the career submenu.
    void closeAndGoToParent();

    void onExit() override;

    VLMenu* menu() const { return mMenu.get(); }

private:
    WeakRef<MainMenuLayer> mParent;
    RefPtr<VLNode> mWindow;
    RefPtr<VLMenu> mMenu;
    RefPtr<ControlProfile> mControlProfile;
};
