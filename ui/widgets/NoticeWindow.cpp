#include "ui/widgets/NoticeWindow.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "platform/core/DispatchQueue.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <utility>

namespace {

constexpr vlColor4B kDimming{0, 0, 0, 120};
constexpr vlColor3B kCenterColor{45, 110, 235};

// How far the window's answers hang under its foot.
float answersBelow(const WKLWindow& window) {
    float below = 0;
    for (const RefPtr<VLNode>& child : window.children())
        if (dynamic_cast<const VLMenu*>(child.get()))
            for (const RefPtr<VLNode>& item : child->children())
                below = std::max(below, -(child->position().y + item->boundingBox().minY()));
    return below;
}

} // namespace

void NoticeWindow::install() {
    AppDelegate::setNoticePresenter(&NoticeWindow::show);
}

std::function<void()> NoticeWindow::show(const NoticeBoard::Notice& notice, std::function<void()> answered) {
    RootViewController* root = AppDelegate::getViewController();
    auto* shown = root ? newAutoreleased<NoticeWindow>() : nullptr;
    if (!shown || !shown->initWithNotice(notice, answered)) {
        if (answered)
            answered();
        return nullptr;
    }
    root->view()->addChild(shown, kZ);
    return [weak = WeakRef<NoticeWindow>(shown)] {
        if (NoticeWindow* window = weak.get()) {
            window->_answering = true;
            window->_action = nullptr;
            window->_answered = nullptr;
            window->close(nullptr);
        }
    };
}

bool NoticeWindow::initWithNotice(const NoticeBoard::Notice& notice, std::function<void()> answered) {
    if (!VLLayerColor::initWithColor(kDimming))
        return false;
    _action = notice.action;
    _answered = std::move(answered);
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    RootViewController* root = AppDelegate::getViewController();
    const WeakRef<ControlProfile> caller(root ? root->currentControlProfile() : nullptr);
    _window = RefPtr<WKLWindow>::make();
    WeakRef<NoticeWindow> weak(this);
    if (!_window->initConfirmWindowWithTxt(WKLWindow::wrappedText(notice.text, kLineLength), 4,
                                           _action ? WKLWindow::kStyleYesNo : WKLWindow::kStyleOk,
                                           WKLWindow::kDefaultCornerColor, kCenterColor, [weak](bool yes) {
                                               if (NoticeWindow* self = weak.get())
                                                   self->answer(yes);
                                           }))
        return false;
    // The notice takes the controls as it is made: it keeps them on top while it is up, and the screen
    // behind keeps its own underneath, even one that comes up meanwhile. Back (Escape, Backspace, B) leaves
    // it as it leaves any screen, which is its "No" (or "Ok"); the rest is the window's, whose arrows and
    // Return (A) press its answers.
    if (root) {
        _profile = ControlProfile::profileWithBlock([weak](bool pressed, int button) {
            const RefPtr<NoticeWindow> self = weak.get();
            if (!self)
                return;
            if (ControlEvent::isBack(button)) {
                if (pressed)
                    self->answer(false);
            } else if (const ControlProfile* window = self->_window->controlProfile()) {
                window->triggerEvent({pressed, button});
            }
        });
        root->setTopControlProfile(_profile.get());
        if (root->currentControlProfile() == _window->controlProfile())
            root->setControlProfile(caller.get());
    }
    // The window and the answers hanging under it stand in the middle together, so that the answers keep
    // clear of what a screen shows at its foot ("Touch to Start"); the window's top stays on the screen.
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    const float below = answersBelow(*_window);
    const float top = screen.height - _window->contentSize().height / 2;
    _window->setPosition(
        {screen.width / 2, std::max(screen.height / 2, std::min(top, (screen.height + below) / 2))});
    addChild(_window.get());
    return true;
}

void NoticeWindow::registerWithTouchDispatcher() {
    // Every touch stops here: the screen behind is out of reach while the notice is up.
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void NoticeWindow::answer(bool yes) {
    // Once: a key and a click of the same frame, or a second key before the window has gone, answer nothing.
    if (std::exchange(_answering, true))
        return;
    // The window is still pressing its button: the notice goes once that is over.
    close([self = RefPtr<NoticeWindow>(this), yes] {
        if (yes && self->_action)
            self->_action();
        if (self->_answered)
            self->_answered();
    });
}

void NoticeWindow::close(std::function<void()> then) {
    platform::DispatchQueue::main().async([self = RefPtr<NoticeWindow>(this), then = std::move(then)] {
        self->removeFromParentAndCleanup(true);
        RootViewController* root = AppDelegate::getViewController();
        if (root && root->topControlProfile() == self->_profile.get())
            root->setTopControlProfile(nullptr);
        if (then)
            then();
    });
}
