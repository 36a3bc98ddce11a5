#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/RefPtr.h"

class ControlProfile;
class VLMenu;

// A screen of the front end reached from the title menu: the device's background and a Back button in the
// bottom-left corner that fades back to the title menu (A or B on a controller do the same). The options
// and profile screens stand on it until their own layers are built.
class FrontScreenLayer : public VLLayer {
public:
    struct Look {
        int backStyle = 40;
        vlColor3B cornerColor;
        vlColor3B centerAndSideColor;
        float fadeSeconds = 0.75f;
    };
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static FrontScreenLayer* layerWithLook(const Look& look);
    [[nodiscard]] bool initWithLook(const Look& look);

    void onEnter() override;
    void onExit() override;
    // Back to the title menu, once.
    void onBack();

    VLMenu* menu() const { return mMenu.get(); }

private:
    RefPtr<VLMenu> mMenu;
    RefPtr<ControlProfile> mControlProfile;
    float mFadeSeconds = 0.75f;
    bool mLeaving = false;
};
