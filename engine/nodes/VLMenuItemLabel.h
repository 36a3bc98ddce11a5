#pragma once

#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "engine/nodes/VLMenuItem.h"

#include <concepts>
#include <cstddef>
#include <string>

// A node that shows a text and takes part in the colour cascade: any of the labels.
template <class T>
concept VLLabelNode = std::derived_from<T, VLNode> && std::derived_from<T, VLLabelProtocol> &&
    std::derived_from<T, VLRGBAProtocol>;

// A menu item that shows a label: it zooms to 1.2 times its scale while selected and greys the label out
// while disabled.
class VLMenuItemLabel : public VLMenuItem {
public:
    // The tag of the zoom action.
    static constexpr int kZoomActionTag = static_cast<int>(0xc0c05002u);

    // A label node as the item takes it: the node, seen through its text and its colour.
    class Label {
    public:
        Label(std::nullptr_t) {}
        template <VLLabelNode T>
        Label(T* label) : node(label), text(label), colour(label) {}

        VLNode* node = nullptr;
        VLLabelProtocol* text = nullptr;
        VLRGBAProtocol* colour = nullptr;
    };

    // A null label is refused (null and a log line).
    [[nodiscard]] static VLMenuItemLabel* itemWithLabel(Label label);
    [[nodiscard]] static VLMenuItemLabel* itemWithLabel(Label label, Block block);
    template <class T, class S>
    [[nodiscard]] static VLMenuItemLabel* itemWithLabel(Label label, T* target, void (T::*selector)(S*)) {
        return itemWithLabel(label, blockFor(target, selector));
    }

    [[nodiscard]] virtual bool initWithLabel(Label label, Block block);
    template <class T, class S>
    [[nodiscard]] bool initWithLabel(Label label, T* target, void (T::*selector)(S*)) {
        return initWithLabel(label, blockFor(target, selector));
    }

    VLNode* label() const { return _label.get(); }
    // Replaces the label (the old one leaves with clean-up); the item takes the label's size. A null label
    // is refused with a log line.
    void setLabel(Label label);
    // The label's text; the item takes the label's new size.
    void setString(const std::string& text);

    vlColor3B disabledColor() const { return _disabledColor; }
    void setDisabledColor(vlColor3B color) { _disabledColor = color; }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    // The text of the label; null before the first label.
    VLLabelProtocol* labelText() const { return _labelText; }

private:
    RefPtr<VLNode> _label;
    // Interfaces of the label node, alive as long as it is.
    VLLabelProtocol* _labelText = nullptr;
    VLRGBAProtocol* _labelColour = nullptr;
    vlColor3B _colorBackup = vlWHITE;
    vlColor3B _disabledColor{126, 126, 126};
    float _originalScale = 1.0f;
};
