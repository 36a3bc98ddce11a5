#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/input/VLTouchAllAtOnceDelegate.h"
#include "engine/core/input/VLTouchDelegate.h"
#include "engine/core/input/VLTouchHandler.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VLTargetedTouchHandler;

// Hands the view's touch events to registered delegates. Targeted delegates are served first, one touch at
// a time in ascending priority; each may claim a touch when it begins and then gets its later phases, and a
// swallowing one keeps its touches from everyone after it. Standard delegates then receive the touches
// that are left, as whole sets.
//
// Delegates may register, unregister or change priority from inside a dispatch: such changes wait until
// the dispatch ends, so the delegates of one event are exactly those registered when it began.
class VLTouchDispatcher : public Ref, public VLTouchDelegate {
public:
    using Handlers = std::vector<RefPtr<VLTouchHandler>>;

    VLTouchDispatcher();

    // A registered delegate is retained until it is removed.
    void addStandardDelegate(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority);
    void addTargetedDelegate(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority,
                             bool swallowsTouches);
    // A registered delegate is found by its identity, whichever way it takes touches.
    void removeDelegate(Ref* delegate);
    void removeAllDelegates();
    void setPriority(int priority, Ref* delegate);
    VLTouchHandler* findHandler(Ref* delegate) const;

    bool isDispatchEvents() const { return _dispatchEvents; }
    void setDispatchEvents(bool dispatch) { _dispatchEvents = dispatch; }

    const Handlers& targetedHandlers() const { return _targetedHandlers; }
    const Handlers& standardHandlers() const { return _standardHandlers; }

    void touches(const VLTouchSet& touches, VLEvent* event, VLTouchType type);
    void touchesBegan(const VLTouchSet& touches, VLEvent* event) override;
    void touchesMoved(const VLTouchSet& touches, VLEvent* event) override;
    void touchesEnded(const VLTouchSet& touches, VLEvent* event) override;
    void touchesCancelled(const VLTouchSet& touches, VLEvent* event) override;

    // ---- Older names, kept as forwarders
    // The director's touch dispatcher.
    [[deprecated("use VLDirector::sharedDirector()->touchDispatcher()")]] static VLTouchDispatcher*
    sharedDispatcher();

private:
    void addHandler(VLTouchHandler* handler);
    static void forceAddHandler(VLTouchHandler* handler, Handlers& list);
    void forceRemoveDelegate(Ref* delegate);
    void forceRemoveAllDelegates();
    void rearrangeHandlers();
    bool isRegistered(const Ref* delegate) const;
    void dispatchTargeted(VLTargetedTouchHandler& handler, VLTouch* touch, VLEvent* event, VLTouchType type,
                          bool& claimed);

    Handlers _targetedHandlers;
    Handlers _standardHandlers;
    Handlers _handlersToAdd;
    std::vector<RefPtr<Ref>> _handlersToRemove;
    // The touches still free for later handlers, reused from event to event.
    VLTouchSet _remainingTouches;
    bool _locked = false;
    bool _toAdd = false;
    bool _toRemove = false;
    bool _toQuit = false;
    bool _toRearrange = false;
    bool _dispatchEvents = true;
};
