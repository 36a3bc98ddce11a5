#pragma once

#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <string>

class TouchButton;

// The look of an on-screen button: a sprite that holds the TouchButton as a child with up to four state
// sprites, and shows the one that matches the button's state every frame: pressed while a touch holds the
// button, activated while its value is on, the default otherwise, and the disabled one while its status is
// off. Children's z-orders are fixed: default 0, activated 1, disabled 2, pressed 3, button 4.
class TouchButtonSkinnedBase : public VLSprite {
public:
    static constexpr int kDefaultZ = 0;
    static constexpr int kActivatedZ = 1;
    static constexpr int kDisabledZ = 2;
    static constexpr int kPressedZ = 3;
    static constexpr int kButtonZ = 4;

    // No sprites and no button; watches the button every frame.
    [[nodiscard]] bool init() override;
    // A button drawn from one image file: its default, pressed and activated looks each a sprite of the
    // image, and a touch button over the image's rectangle. The looks and the touch area are centred on the
    // base's origin (its anchor point), so that the base's position places them. Null when the image cannot
    // be read. Autoreleased.
    [[nodiscard]] static TouchButtonSkinnedBase* baseWithFile(const std::string& image);

    // Each replaces the sprite held before (taken off the base), adds the new one, if any, at its z-order
    // and gives the base the new sprite's size.
    void setDefaultSprite(VLSprite* sprite);
    void setActivatedSprite(VLSprite* sprite);
    void setDisabledSprite(VLSprite* sprite);
    void setPressSprite(VLSprite* sprite);
    // The same replacement for the button, without the size change.
    void setButton(TouchButton* button);

    // The base's own size and the default sprite's.
    void setContentSize(CGSize size) override;

    VLSprite* defaultSprite() const { return _defaultSprite.get(); }
    VLSprite* activatedSprite() const { return _activatedSprite.get(); }
    VLSprite* disabledSprite() const { return _disabledSprite.get(); }
    VLSprite* pressSprite() const { return _pressSprite.get(); }
    TouchButton* button() const { return _button.get(); }

    // Shows the sprites for the button's state; without a button nothing changes.
    void watchSelf(float dt);

private:
    void replaceSprite(RefPtr<VLSprite>& slot, VLSprite* sprite, int z);

    RefPtr<VLSprite> _defaultSprite;
    RefPtr<VLSprite> _activatedSprite;
    RefPtr<VLSprite> _disabledSprite;
    RefPtr<VLSprite> _pressSprite;
    RefPtr<TouchButton> _button;
};
