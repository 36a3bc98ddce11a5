#pragma once

#include "engine/nodes/VLMenuItem.h"

// A menu item of three images: normal, selected and disabled (the last two optional). Each is a child
// node with a colour; exactly the image for the item's state is shown.
class VLMenuItemSprite : public VLMenuItem {
public:
    [[nodiscard]] static VLMenuItemSprite* itemWithNormalSprite(VLNode* normal, VLNode* selected);
    [[nodiscard]] static VLMenuItemSprite* itemWithNormalSprite(VLNode* normal, VLNode* selected,
                                                                VLNode* disabled);
    [[nodiscard]] static VLMenuItemSprite* itemWithNormalSprite(VLNode* normal, VLNode* selected,
                                                                Block block);
    [[nodiscard]] static VLMenuItemSprite* itemWithNormalSprite(VLNode* normal, VLNode* selected,
                                                                VLNode* disabled, Block block);
    template <class T, class S>
    [[nodiscard]] static VLMenuItemSprite* itemWithNormalSprite(VLNode* normal, VLNode* selected,
                                                                VLNode* disabled, T* target,
                                                                void (T::*selector)(S*)) {
        return itemWithNormalSprite(normal, selected, disabled, blockFor(target, selector));
    }

    // A null normal image is refused with a log line.
    [[nodiscard]] virtual bool initWithNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled,
                                                    Block block);
    template <class T, class S>
    [[nodiscard]] bool initWithNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled, T* target,
                                            void (T::*selector)(S*)) {
        return initWithNormalSprite(normal, selected, disabled, blockFor(target, selector));
    }

    VLNode* normalImage() const { return _normalImage.get(); }
    VLNode* selectedImage() const { return _selectedImage.get(); }
    VLNode* disabledImage() const { return _disabledImage.get(); }
    // The item takes the normal image's size.
    void setNormalImage(VLNode* image);
    void setSelectedImage(VLNode* image);
    void setDisabledImage(VLNode* image);

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use itemWithNormalSprite")]] static VLMenuItemSprite*
    itemFromNormalSprite(VLNode* normal, VLNode* selected) {
        return itemWithNormalSprite(normal, selected);
    }
    [[nodiscard, deprecated("use itemWithNormalSprite")]] static VLMenuItemSprite*
    itemFromNormalSprite(VLNode* normal, VLNode* selected, Block block) {
        return itemWithNormalSprite(normal, selected, std::move(block));
    }
    [[nodiscard, deprecated("use itemWithNormalSprite")]] static VLMenuItemSprite*
    itemFromNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled, Block block) {
        return itemWithNormalSprite(normal, selected, disabled, std::move(block));
    }
    [[nodiscard, deprecated("use initWithNormalSprite")]] bool
    initFromNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled, Block block) {
        return initWithNormalSprite(normal, selected, disabled, std::move(block));
    }

protected:
    void updateImagesVisibility();

private:
    // Puts `image` in the place of `slot`'s image; false when nothing changed.
    bool replaceImage(RefPtr<VLNode>& slot, VLNode* image);

    RefPtr<VLNode> _normalImage;
    RefPtr<VLNode> _selectedImage;
    RefPtr<VLNode> _disabledImage;
};
