#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <optional>
#include <string>

class SHRNavigationController;
union SDL_Event;

// A button of a screen's navigation bar: its text, what it does, whether it can be pressed and whether it
// is drawn as the bar's confirming button (Done, Send).
struct SHRBarButton {
    std::string title;
    std::function<void()> action;
    bool enabled = true;
    bool done = false;
};

// A screen of the sharing kit: a node that the presenter (SHR) shows over the game through the shell's
// screen host, one at a time. It keeps what the presenter and the host read of it: its class name (the
// configuration tints bars by it), its modal styles and who holds it.
class SHRViewController : public VLNode {
public:
    // The modal styles, as UIKit numbered them.
    enum PresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };
    enum TransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

    // The name the configuration knows the screen by ("SHRTwitter" for the Twitter sharer's screens).
    virtual std::string className() const { return "SHRViewController"; }
    // A system compose sheet, which takes its text as it starts and keeps its own modal styles.
    virtual bool takesInitialText() const { return false; }
    // The navigation controller that holds the screen as a page (or is the screen); null for none.
    virtual SHRNavigationController* navigationController();

    // Nothing while the screen has no modal presentation style of its own.
    std::optional<int> modalPresentationStyle() const { return _modalPresentationStyle; }
    void setModalPresentationStyle(int style) { _modalPresentationStyle = style; }
    int modalTransitionStyle() const { return _modalTransitionStyle; }
    void setModalTransitionStyle(int style) { _modalTransitionStyle = style; }

    // ---- The navigation bar over the screen, when it is a page of one

    const std::string& title() const { return _title; }
    void setTitle(std::string title);
    // No left button shows a back button on a page above the first.
    const std::optional<SHRBarButton>& leftBarButton() const { return _leftBarButton; }
    void setLeftBarButton(std::optional<SHRBarButton> button);
    const std::optional<SHRBarButton>& rightBarButton() const { return _rightBarButton; }
    void setRightBarButton(std::optional<SHRBarButton> button);
    void setRightBarButtonEnabled(bool enabled);
    // A sheet that covers the game on its own (an action sheet) shows no bar.
    virtual bool showsNavigationBar() const { return true; }
    // Told by a page whose title or buttons changed.
    virtual void pageItemsChanged(SHRViewController* page) { (void)page; }

    // ---- Input, which the screen host hands to the screen on top

    // A key or controller button as a control event's code (1 up, 4 down, 16 A, 32 B, ...); true when taken.
    virtual bool controlEvent(bool pressed, int button) {
        (void)pressed, (void)button;
        return false;
    }
    // Typing, Backspace and the mouse wheel; true when taken.
    virtual bool handleEvent(const SDL_Event& event) {
        (void)event;
        return false;
    }
    // Whether a text field of the screen has the focus: the keyboard is then the screen's alone.
    virtual bool hasTextFocus() const { return false; }
    // The screen has gone from view (dismissed, or covered by a page pushed over it).
    virtual void viewDidDisappear() {}

    // The navigation controller that holds the screen as a page; not owned.
    SHRViewController* parentViewController() const { return _parent.get(); }
    void setParentViewController(SHRViewController* parent) { _parent = parent; }
    // Whether the screen host shows it now; the host sets it.
    bool isPresented() const { return _presented; }
    void setPresented(bool presented) { _presented = presented; }

private:
    void itemsChanged();

    std::string _title;
    std::optional<SHRBarButton> _leftBarButton;
    std::optional<SHRBarButton> _rightBarButton;
    std::optional<int> _modalPresentationStyle = FormSheet;
    int _modalTransitionStyle = CoverVertical;
    WeakRef<SHRViewController> _parent;
    bool _presented = false;
};
