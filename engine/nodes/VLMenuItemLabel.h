#pragma once

#include "engine/nodes/VLMenuItem.h"

#include <string>

class VLLabelProtocol;

// A menu item that shows a label: it zooms to 1.2 times its scale while selected and greys the label out
// while disabled.
class VLMenuItemLabel : public VLMenuItem {
public:
    // The tag of the zoom action.
    static constexpr int kZoomActionTag = static_cast<int>(0xc0c05002u);

    // The label must be a node that adopts VLLabelProtocol and VLRGBAProtocol; others are refused (null and
    // a log line).
    static VLMenuItemLabel* itemWithLabel(VLNode* label);
    static VLMenuItemLabel* itemWithLabel(VLNode* label, Block block);
    template <class T, class S>
    static VLMenuItemLabel* itemWithLabel(VLNode* label, T* target, void (T::*selector)(S*)) {
        return itemWithLabel(label, blockFor(target, selector));
    }

    virtual bool initWithLabel(VLNode* label, Block block);
    template <class T, class S>
    bool initWithLabel(VLNode* label, T* target, void (T::*selector)(S*)) {
        return initWithLabel(label, blockFor(target, selector));
    }

    VLNode* label() const { return _label.get(); }
    // Replaces the label (the old one leaves with clean-up); the item takes the label's size. A node
    // without the label and colour interfaces is refused with a log line.
    void setLabel(VLNode* label);
    // The label's text; the item takes the label's new size.
    void setString(const std::string& text);

    vlColor3B disabledColor() const { return _disabledColor; }
    void setDisabledColor(vlColor3B color) { _disabledColor = color; }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

private:
    static bool isLabel(VLNode* node);

    RefPtr<VLNode> _label;
    vlColor3B _colorBackup = vlWHITE;
    vlColor3B _disabledColor{126, 126, 126};
    float _originalScale = 1.0f;
};
