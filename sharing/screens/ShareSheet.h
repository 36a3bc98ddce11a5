#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <string>
#include <vector>

// Buttons rising from the bottom of the window over the dimmed game, under a small title: the last one
// is the cancel button, set apart and dark. A tap or A chooses a button (up and down move between them),
// B the cancel button; the handler hears the index.
class ShareSheet : public VLNode, public VLTouchOneByOneDelegate {
public:
    using Handler = std::function<void(int buttonIndex)>;
    static constexpr float kButtonWidth = 260;
    static constexpr float kButtonHeight = 30;
    static constexpr double kRiseDuration = 0.3;

    [[nodiscard]] static ShareSheet*
    sheetWithTitle(const std::string& title, const std::vector<std::string>& buttonTitles, Handler handler);

    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    int cancelButtonIndex() const { return static_cast<int>(_buttonTitles.size()) - 1; }
    int highlightedIndex() const { return _highlighted; }
    // The button under a point of the sheet's space, or -1.
    int buttonAtPoint(CGPoint local) const;
    void press(int index);

    bool controlEvent(bool pressed, int button);

    void onEnter() override;
    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    void layOut(const std::string& title);
    void highlight(int index);

    std::vector<std::string> _buttonTitles;
    std::vector<CGRect> _buttonRects;
    Handler _handler;
    RefPtr<VLNode> _stack;
    RefPtr<VLNode> _focus;
    int _highlighted = 0;
    int _touched = -1;
};
