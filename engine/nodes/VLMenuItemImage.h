#pragma once

#include "engine/nodes/VLMenuItemSprite.h"

#include <string>

class VLSpriteFrame;

// A sprite item whose images are sprites made from image files or sprite frames.
class VLMenuItemImage : public VLMenuItemSprite {
public:
    // An empty name stands for no image (only the normal one is required).
    [[nodiscard]] static VLMenuItemImage* itemWithNormalImage(const std::string& normal,
                                                              const std::string& selected);
    [[nodiscard]] static VLMenuItemImage*
    itemWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled);
    [[nodiscard]] static VLMenuItemImage* itemWithNormalImage(const std::string& normal,
                                                              const std::string& selected, Block block);
    [[nodiscard]] static VLMenuItemImage* itemWithNormalImage(const std::string& normal,
                                                              const std::string& selected,
                                                              const std::string& disabled, Block block);
    template <class T, class S>
    [[nodiscard]] static VLMenuItemImage*
    itemWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                        T* target, void (T::*selector)(S*)) {
        return itemWithNormalImage(normal, selected, disabled, blockFor(target, selector));
    }

    // A file that is named but cannot be loaded is left out, with a log line naming it; without its normal
    // image the item fails.
    [[nodiscard]] virtual bool initWithNormalImage(const std::string& normal, const std::string& selected,
                                                   const std::string& disabled, Block block);

    // A null frame is ignored.
    void setNormalSpriteFrame(VLSpriteFrame* frame);
    void setSelectedSpriteFrame(VLSpriteFrame* frame);
    void setDisabledSpriteFrame(VLSpriteFrame* frame);

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use itemWithNormalImage")]] static VLMenuItemImage*
    itemFromNormalImage(const std::string& normal, const std::string& selected) {
        return itemWithNormalImage(normal, selected);
    }
    [[nodiscard, deprecated("use itemWithNormalImage")]] static VLMenuItemImage*
    itemFromNormalImage(const std::string& normal, const std::string& selected, Block block) {
        return itemWithNormalImage(normal, selected, std::move(block));
    }
    [[nodiscard, deprecated("use itemWithNormalImage")]] static VLMenuItemImage*
    itemFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                        Block block) {
        return itemWithNormalImage(normal, selected, disabled, std::move(block));
    }
    [[nodiscard, deprecated("use initWithNormalImage")]] bool initFromNormalImage(const std::string& normal,
                                                                                  const std::string& selected,
                                                                                  const std::string& disabled,
                                                                                  Block block) {
        return initWithNormalImage(normal, selected, disabled, std::move(block));
    }
};
