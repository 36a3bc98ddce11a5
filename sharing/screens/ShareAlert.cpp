/*
 * Builds a modal alert over the running scene and calls its handler with the index of the chosen
 * button. alertWithTitle collects the buttons and lays them out; show enters the alert in the list
 * that owns it, in the scene and in the touch dispatcher. Touches and control buttons both end in
 * dismissWithClickedButtonIndex, which undoes those steps before it calls the handler. One index
 * runs through it all: _buttonTitles and _buttonRects keep the same order, and the highlight, the
 * touch test and the handler use it.
 */
#include "sharing/screens/ShareAlert.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kAlertMargin = 12;
constexpr float kButtonHeight = 28;
constexpr float kButtonGap = 6;
constexpr float kTitleSize = 15;
constexpr float kMessageSize = 12;
constexpr int kAlertZ = 900;

// Kept alive while shown: whoever made an alert may let go of it at once.
std::vector<RefPtr<ShareAlert>>& shown() {
    static std::vector<RefPtr<ShareAlert>> alerts;
    return alerts;
}

// Lines the text takes at `width`: a close guess from the font's average width, enough to size the box.
float textHeight(const std::string& text, float fontSize, float width) {
    if (text.empty())
        return 0;
    // At size 12 and width 240 this gives floor(240 / 6.72) = 35 characters a line, so 80
    // characters take 3 lines of 16, a height of 48. The lower bound of 1 keeps the division below
    // valid for very narrow widths.
    const float perLine = std::max(1.0f, std::floor(width / (fontSize * 0.56f)));
    float lines = 0;
    std::size_t start = 0;
    // The comparison includes the end of the text, so "a\n" counts two lines: the empty one after
    // the break takes up room too.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::size_t characters = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "ü" counts
        // once though it is two bytes.
        for (std::size_t i = start; i < end; ++i)
            characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        lines += std::max(1.0f, std::ceil(static_cast<float>(characters) / perLine));
        start = end + 1;
    }
    return lines * std::ceil(fontSize * 1.3f);
}

} // namespace

ShareAlert* ShareAlert::alertWithTitle(const std::string& title, const std::string& message,
                                       const std::string& cancelButtonTitle,
                                       const std::vector<std::string>& otherButtonTitles, Handler handler) {
    auto* alert = newAutoreleased<ShareAlert>();
    alert->setTitle(title);
    alert->_message = message;
    // A cancel button comes first and takes index 0, which moves the other buttons up by one in
    // what the handler receives.
    if (!cancelButtonTitle.empty()) {
        alert->_cancelButtonIndex = 0;
        alert->_buttonTitles.push_back(cancelButtonTitle);
    }
    alert->_buttonTitles.insert(alert->_buttonTitles.end(), otherButtonTitles.begin(),
                                otherButtonTitles.end());
    if (alert->_buttonTitles.empty()) {
        alert->_buttonTitles.push_back(SHRLocalizedText("OK"));
        alert->_cancelButtonIndex = 0;
    }
    // The keys start on the last button, the one an alert proposes.
    alert->_highlighted = static_cast<int>(alert->_buttonTitles.size()) - 1;
    alert->_handler = std::move(handler);
    // Has to come after the titles, cancel index and highlighted index are set, since it draws
    // from all three.
    alert->layOut();
    return alert;
}

std::vector<ShareAlert*> ShareAlert::visibleAlerts() {
    std::vector<ShareAlert*> alerts;
    for (const RefPtr<ShareAlert>& alert : shown())
        alerts.push_back(alert.get());
    return alerts;
}

void ShareAlert::show() {
    if (_visible)
        return;
    VLDirector* director = VLDirector::sharedDirector();
    // The notification node is preferred to the running scene as the parent; with neither, the
    // alert is still listed and announced to the host.
    VLNode* window = director->notificationNode() ? director->notificationNode() : director->runningScene();
    _visible = true;
    shown().emplace_back(this);
    if (window && !parent())
        window->addChild(this, kAlertZ);
    VLTouchDispatcher* dispatcher = director->touchDispatcher();
    if (dispatcher)
        dispatcher->addTargetedDelegate(this, ShareStyle::kAlertTouchPriority, true);
    if (SHRScreenHost* host = SHR::currentHelper()->screenHost())
        host->alertShown(this);
}

void ShareAlert::dismissWithClickedButtonIndex(int index, bool) {
    if (!_visible)
        return;
    // Leaving the parent and the list can drop the last other references, and members are still
    // used after that.
    const RefPtr<ShareAlert> self(this);
    // Cleared before anything else, so a second dismissal arriving during the steps below stops at
    // the check above.
    _visible = false;
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    removeFromParent();
    std::erase_if(shown(), [this](const RefPtr<ShareAlert>& alert) { return alert.get() == this; });
    if (SHRScreenHost* host = SHR::currentHelper()->screenHost())
        host->alertGone(this);
    // Moved out before the call, so it runs once at most. By then the alert is off the list and
    // the scene, and the handler can show another one.
    const Handler handler = std::move(_handler);
    _handler = nullptr;
    if (handler)
        handler(index);
}

void ShareAlert::onExit() {
    // The node can also leave the scene without being dismissed, so the dispatcher is told here as
    // well.
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    SHRViewController::onExit();
}

bool ShareAlert::controlEvent(bool pressed, int button) {
    // Releases are swallowed while the alert is up; once it is gone, both presses and releases are
    // passed on.
    if (!pressed || !_visible)
        return _visible;
    const int count = static_cast<int>(_buttonTitles.size());
    switch (button) {
    case ShareStyle::kLeft:
    case ShareStyle::kUp:
        // The highlight stops at either end and does not wrap round.
        highlight(std::max(0, _highlighted - 1));
        break;
    case ShareStyle::kRight:
    case ShareStyle::kDown:
        highlight(std::min(count - 1, _highlighted + 1));
        break;
    case ShareStyle::kA:
        dismissWithClickedButtonIndex(_highlighted);
        break;
    case ShareStyle::kB:
    case ShareStyle::kPause:
        // Backing out counts as the cancel button, or as the last button where there is none: with
        // "Yes" and "No" alone the handler gets 1.
        dismissWithClickedButtonIndex(_cancelButtonIndex >= 0 ? _cancelButtonIndex : count - 1);
        break;
    default:
        break;
    }
    // An alert is modal: nothing reaches the screen under it.
    return true;
}

int ShareAlert::buttonAtPoint(CGPoint local) const {
    for (std::size_t i = 0; i < _buttonRects.size(); ++i)
        if (_buttonRects[i].containsPoint(local))
            return static_cast<int>(i);
    return -1;
}

bool ShareAlert::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!_visible)
        return false;
    _touchedButton = buttonAtPoint(convertTouchToNodeSpace(touch));
    if (_touchedButton >= 0)
        highlight(_touchedButton);
    // Touches beside the buttons are claimed too, with _touchedButton at -1, so their end does
    // nothing.
    return true;
}

void ShareAlert::vlTouchEnded(VLTouch* touch, VLEvent*) {
    const int pressed = _touchedButton;
    _touchedButton = -1;
    // A button counts only if the touch ends on the one it began on; sliding off before lifting
    // gives it up.
    if (pressed >= 0 && buttonAtPoint(convertTouchToNodeSpace(touch)) == pressed)
        dismissWithClickedButtonIndex(pressed);
}

void ShareAlert::highlight(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _buttonRects.size())
        return;
    _highlighted = index;
    ShareStyle::moveFocus(_focus, this, _buttonRects[static_cast<std::size_t>(index)], 5);
}

void ShareAlert::layOut() {
    removeAllChildren();
    // Rebuilt in step with _buttonTitles below, as an index into one must fit the other.
    _buttonRects.clear();
    const CGSize window = shareScreenSize();
    setContentSize(window);
    addChild(VLLayerColor::layerWithColor(vlColor4B{0, 0, 0, 120}, window.width, window.height), -1);

    const float inner = kWidth - 2 * kAlertMargin;
    const std::size_t count = _buttonTitles.size();
    const bool sideBySide = count == 2;
    const std::size_t buttonRows = sideBySide ? 1 : count;
    const float titleHeight = title().empty() ? 0 : textHeight(title(), kTitleSize, inner);
    const float messageHeight = textHeight(_message, kMessageSize, inner);
    // Each row brings a gap and the last one is taken off again: three rows give 3 * 34 - 6 = 96.
    const float buttonsHeight = static_cast<float>(buttonRows) * (kButtonHeight + kButtonGap) - kButtonGap;
    // A one-line title (20), a message of 48 and one row of buttons make 12 + 20 + 6 + 48 + 12 +
    // 28 + 12 = 138. The cap leaves 4 points free above and below in a low window.
    const float height = std::min(window.height - 8, kAlertMargin + titleHeight + (titleHeight > 0 ? 6 : 0) +
                                                         messageHeight + 12 + buttonsHeight + kAlertMargin);
    const CGPoint origin{std::round(window.width / 2 - kWidth / 2),
                         std::round(window.height / 2 - height / 2)};
    if (VLNode* panel = ShareStyle::box(ShareStyle::Box::Panel, CGSize{kWidth, height})) {
        panel->setPosition(origin);
        addChild(panel);
    }
    // Text is placed downwards from here, while the buttons are placed upwards from the bottom
    // edge.
    float top = origin.y + height - kAlertMargin;
    if (titleHeight > 0) {
        if (VLLabelTTF* label = ShareStyle::label(title(), kTitleSize, true, ShareStyle::ink(),
                                                  CGSize{inner, titleHeight}, kVLTextAlignmentCenter)) {
            label->setPosition(CGPoint{origin.x + kAlertMargin, top - titleHeight});
            addChild(label, 1);
        }
        top -= titleHeight + 6;
    }
    if (messageHeight > 0) {
        if (VLLabelTTF* label = ShareStyle::label(_message, kMessageSize, false, ShareStyle::ink(),
                                                  CGSize{inner, messageHeight}, kVLTextAlignmentCenter)) {
            label->setPosition(CGPoint{origin.x + kAlertMargin, top - messageHeight});
            addChild(label, 1);
        }
    }
    // The first button sits top (or left), the last lowest (or right).
    const float buttonWidth = sideBySide ? (inner - kButtonGap) / 2 : inner;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t row = sideBySide ? 0 : i;
        const float x =
            origin.x + kAlertMargin + (sideBySide ? static_cast<float>(i) * (buttonWidth + kButtonGap) : 0);
        // Rows count from the bottom: of three, the first sits 68 above the last, the second 34.
        const float y =
            origin.y + kAlertMargin + static_cast<float>(buttonRows - 1 - row) * (kButtonHeight + kButtonGap);
        // A lone button is drawn as an ordinary one even when it is the cancel button.
        const bool cancel = static_cast<int>(i) == _cancelButtonIndex && count > 1;
        const CGRect rect{{x, y}, {buttonWidth, kButtonHeight}};
        _buttonRects.push_back(rect);
        if (VLNode* box = ShareStyle::box(cancel ? ShareStyle::Box::CancelButton : ShareStyle::Box::Button,
                                          rect.size)) {
            box->setPosition(rect.origin);
            addChild(box, 1);
        }
        if (VLLabelTTF* label = ShareStyle::label(_buttonTitles[i], 13, true,
                                                  cancel ? ShareStyle::barInk() : ShareStyle::ink(),
                                                  rect.size, kVLTextAlignmentCenter)) {
            label->setPosition(rect.origin);
            addChild(label, 2);
        }
    }
    // Needs the finished rectangles, because highlight ignores an index that has none.
    highlight(_highlighted);
}
