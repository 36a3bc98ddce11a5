#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRViewController.h"

#include <functional>
#include <string>
#include <vector>

// A message box over everything: a title, a message and its buttons, the cancel button first. Once shown
// it keeps itself alive until a button is chosen (a tap, or the keys: left/right or up/down move, A
// chooses, B cancels), then goes and tells its handler the button's index. It takes every touch while up.
//
//     ShareAlert::alertWithTitle("Offline", "Will share later.", "OK", {}, [](int) { ... })->show();
class ShareAlert : public SHRViewController, public VLTouchOneByOneDelegate {
public:
    using Handler = std::function<void(int buttonIndex)>;
    static constexpr float kWidth = 280;

    // An empty cancel title leaves the alert with the other buttons only; with no button at all it gets
    // "OK".
    [[nodiscard]] static ShareAlert* alertWithTitle(const std::string& title, const std::string& message,
                                                    const std::string& cancelButtonTitle,
                                                    const std::vector<std::string>& otherButtonTitles,
                                                    Handler handler = {});

    std::string className() const override { return "ShareAlert"; }
    const std::string& message() const { return _message; }
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return _cancelButtonIndex; }
    int highlightedIndex() const { return _highlighted; }

    // Over everything in the window, in the middle; the screen host gives it the keys.
    void show();
    bool isVisible() const { return _visible; }
    // Goes, then tells the handler; an index out of range still closes the alert.
    void dismissWithClickedButtonIndex(int index, bool animated = true);
    // The alerts up now, the top one last.
    static std::vector<ShareAlert*> visibleAlerts();

    bool controlEvent(bool pressed, int button) override;
    // The button under a point of the alert's space (the window's, once shown), or -1.
    int buttonAtPoint(CGPoint local) const;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void onExit() override;

private:
    void layOut();
    void highlight(int index);

    std::string _message;
    std::vector<std::string> _buttonTitles;
    int _cancelButtonIndex = -1;
    int _highlighted = 0;
    int _touchedButton = -1;
    bool _visible = false;
    Handler _handler;
    std::vector<CGRect> _buttonRects;
    RefPtr<VLNode> _focus;
};
