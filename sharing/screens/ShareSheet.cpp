/*
 * Builds a column of buttons once, at creation, and parks it below the window's edge; entering the
 * scene makes it rise. Drawing and hit testing share _buttonRects, which are kept in the space of
 * the moving _stack, so touches are converted through the stack's current position. Taps and keys
 * both end in press(), which only calls the handler: the sheet does not remove itself, so that is
 * left to the handler.
 */
#include "sharing/screens/ShareSheet.h"

#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGap = 4;

} // namespace

ShareSheet* ShareSheet::sheetWithTitle(const std::string& title, const std::vector<std::string>& buttonTitles,
                                       Handler handler) {
    auto* sheet = newAutoreleased<ShareSheet>();
    sheet->_buttonTitles = buttonTitles;
    sheet->_handler = std::move(handler);
    sheet->layOut(title);
    return sheet;
}

void ShareSheet::layOut(const std::string& title) {
    removeAllChildren();
    _buttonRects.clear();
    const CGSize window = shareScreenSize();
    setContentSize(window);
    addChild(VLLayerColor::layerWithColor(vlColor4B{0, 0, 0, 110}, window.width, window.height), -1);
    _stack = RefPtr<VLNode>::make();
    addChild(_stack.get());
    // Cancel lowest and set apart, the rest stacked above it in order, the title on top.
    const float left = std::round(window.width / 2 - kButtonWidth / 2);
    // Filled from the last index down but stored by index, so rects[i] belongs to
    // _buttonTitles[i].
    std::vector<CGRect> rects(_buttonTitles.size());
    float y = kGap * 2;
    // With three buttons, cancel sits at y 8, the next at 50 after the wider gap, and the first at
    // 84; a title then takes 118 to 140. The test before the decrement ends the unsigned count
    // cleanly at zero and skips an empty list.
    for (std::size_t i = _buttonTitles.size(); i-- > 0;) {
        const bool cancel = static_cast<int>(i) == cancelButtonIndex();
        rects[i] = CGRect{{left, y}, {kButtonWidth, kButtonHeight}};
        if (VLNode* box = ShareStyle::box(cancel ? ShareStyle::Box::CancelButton : ShareStyle::Box::Button,
                                          rects[i].size)) {
            box->setPosition(rects[i].origin);
            _stack->addChild(box);
        }
        if (VLLabelTTF* label = ShareStyle::label(_buttonTitles[i], 14, true,
                                                  cancel ? ShareStyle::barInk() : ShareStyle::ink(),
                                                  rects[i].size, kVLTextAlignmentCenter)) {
            label->setPosition(rects[i].origin);
            _stack->addChild(label, 1);
        }
        y += kButtonHeight + kGap + (cancel ? kGap * 2 : 0);
    }
    _buttonRects = rects;
    if (!title.empty()) {
        if (VLNode* plate = ShareStyle::box(ShareStyle::Box::Panel, CGSize{kButtonWidth, 22})) {
            plate->setPosition(CGPoint{left, y});
            _stack->addChild(plate);
        }
        if (VLLabelTTF* label = ShareStyle::label(title, 12, true, ShareStyle::paleInk(),
                                                  CGSize{kButtonWidth, 22}, kVLTextAlignmentCenter)) {
            label->setPosition(CGPoint{left, y});
            _stack->addChild(label, 1);
        }
        y += 22;
    }
    // The stack starts below the window's edge and rises once shown.
    _stack->setPosition(CGPoint{0, -y});
    // Needs _buttonRects and _stack already set; with no buttons it does nothing.
    highlight(0);
}

int ShareSheet::buttonAtPoint(CGPoint local) const {
    // Taking off the stack's position lets the buttons be hit where they are drawn, even while
    // still rising.
    const CGPoint inStack{local.x - _stack->position().x, local.y - _stack->position().y};
    for (std::size_t i = 0; i < _buttonRects.size(); ++i)
        if (_buttonRects[i].containsPoint(inStack))
            return static_cast<int>(i);
    return -1;
}

void ShareSheet::press(int index) {
    // The handler may drop the last other reference to the sheet, so this one holds it until the
    // call returns.
    const RefPtr<ShareSheet> self(this);
    if (const Handler handler = _handler)
        handler(index);
}

void ShareSheet::highlight(int index) {
    // Out of range indices are ignored, which also covers the -1 that the down key computes when
    // there are no buttons.
    if (index < 0 || static_cast<std::size_t>(index) >= _buttonRects.size())
        return;
    _highlighted = index;
    // The frame is a child of the stack and so rises with the buttons; its z of 2 puts it over
    // their labels.
    ShareStyle::moveFocus(_focus, _stack.get(), _buttonRects[static_cast<std::size_t>(index)], 2);
}

bool ShareSheet::controlEvent(bool pressed, int button) {
    // Releases of the sheet's own keys are reported as handled though they do nothing, so the
    // caller does not take them for unused.
    if (!pressed)
        return button == ShareStyle::kUp || button == ShareStyle::kDown || button == ShareStyle::kA ||
               button == ShareStyle::kB || button == ShareStyle::kPause;
    const int count = static_cast<int>(_buttonTitles.size());
    switch (button) {
    case ShareStyle::kUp:
        // Index 0 is the topmost button, so up lowers the index. Movement stops at both ends and
        // does not wrap.
        highlight(std::max(0, _highlighted - 1));
        return true;
    case ShareStyle::kDown:
        highlight(std::min(count - 1, _highlighted + 1));
        return true;
    case ShareStyle::kA:
        press(_highlighted);
        return true;
    case ShareStyle::kB:
    case ShareStyle::kPause:
        press(cancelButtonIndex());
        return true;
    default:
        return false;
    }
}

void ShareSheet::onEnter() {
    VLNode::onEnter();
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, ShareStyle::kControlTouchPriority, true);
    // A rise left from an earlier entry must not run beside the new one. The start position is set
    // only in layOut, so a sheet entered again after rising fully stays in place.
    _stack->stopAllActions();
    _stack->runAction(VLEaseOut::actionWithAction(
        VLMoveTo::actionWithDuration(static_cast<float>(kRiseDuration), CGPoint{0, 0}), 2));
}

void ShareSheet::onExit() {
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    VLNode::onExit();
}

bool ShareSheet::vlTouchBegan(VLTouch* touch, VLEvent*) {
    _touched = buttonAtPoint(convertTouchToNodeSpace(touch));
    // The highlight follows the finger at once, but the choice waits for the release over the same
    // button.
    if (_touched >= 0)
        highlight(_touched);
    // The dimmed game under the sheet takes no touch.
    return true;
}

void ShareSheet::vlTouchEnded(VLTouch* touch, VLEvent*) {
    const int touched = _touched;
    // Forgotten before the handler runs, so the next touch starts afresh.
    _touched = -1;
    if (touched >= 0 && buttonAtPoint(convertTouchToNodeSpace(touch)) == touched)
        press(touched);
}
