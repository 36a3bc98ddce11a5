#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/RefPtr.h"

#include <optional>
#include <string>

class SHRNavigationController;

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
    virtual SHRNavigationController* navigationController() { return nullptr; }

    // Nothing while the screen has no modal presentation style of its own.
    std::optional<int> modalPresentationStyle() const { return _modalPresentationStyle; }
    void setModalPresentationStyle(int style) { _modalPresentationStyle = style; }
    int modalTransitionStyle() const { return _modalTransitionStyle; }
    void setModalTransitionStyle(int style) { _modalTransitionStyle = style; }

    // The navigation controller that holds the screen as a page; not owned.
    SHRViewController* parentViewController() const { return _parent.get(); }
    void setParentViewController(SHRViewController* parent) { _parent = parent; }
    // Whether the screen host shows it now; the host sets it.
    bool isPresented() const { return _presented; }
    void setPresented(bool presented) { _presented = presented; }

private:
    std::optional<int> _modalPresentationStyle = FormSheet;
    int _modalTransitionStyle = CoverVertical;
    WeakRef<SHRViewController> _parent;
    bool _presented = false;
};
