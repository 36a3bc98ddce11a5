#include "engine/core/input/VLTouchDispatcher.h"

#include "engine/core/input/VLStandardTouchHandler.h"
#include "engine/core/input/VLTargetedTouchHandler.h"
#include "platform/core/Log.h"

#include <algorithm>

VLTouchDispatcher::VLTouchDispatcher() {
    _targetedHandlers.reserve(8);
    _standardHandlers.reserve(4);
    _handlersToAdd.reserve(8);
    _handlersToRemove.reserve(8);
}

bool VLTouchDispatcher::isRegistered(const Ref* delegate) const {
    auto ofDelegate = [delegate](const RefPtr<VLTouchHandler>& h) { return h->delegate() == delegate; };
    return std::any_of(_targetedHandlers.begin(), _targetedHandlers.end(), ofDelegate) ||
           std::any_of(_standardHandlers.begin(), _standardHandlers.end(), ofDelegate);
}

void VLTouchDispatcher::forceAddHandler(VLTouchHandler* handler, Handlers& list) {
    // A delegate has at most one handler in a list: the new one replaces the old.
    RefPtr<VLTouchHandler> keep(handler);
    const auto old = std::find_if(list.begin(), list.end(), [handler](const RefPtr<VLTouchHandler>& h) {
        return h->delegate() == handler->delegate();
    });
    if (old != list.end()) {
        // The touches the delegate claimed stay claimed: a delegate that re-registers while it holds a
        // touch (a layer removing and adding itself from its touch-began handler) still gets that touch's
        // moves and its end, which would otherwise go to nobody.
        auto* previous = dynamic_cast<VLTargetedTouchHandler*>(old->get());
        auto* replacement = dynamic_cast<VLTargetedTouchHandler*>(handler);
        if (previous && replacement)
            for (const RefPtr<VLTouch>& touch : previous->claimedTouches())
                replacement->claim(touch.get());
        list.erase(old);
    }
    // Before every handler of equal priority.
    const auto position = std::find_if(list.begin(), list.end(), [handler](const RefPtr<VLTouchHandler>& h) {
        return h->priority() >= handler->priority();
    });
    list.insert(position, keep);
}

void VLTouchDispatcher::addHandler(VLTouchHandler* handler) {
    if (!_locked) {
        forceAddHandler(handler, dynamic_cast<VLTargetedTouchHandler*>(handler) ? _targetedHandlers
                                                                                : _standardHandlers);
        return;
    }
    // A removal of the same delegate queued earlier in this dispatch is cancelled, and the new handler is
    // still applied afterwards: the delegate's last registration wins, with its new priority and swallowing.
    // Dropping it instead would keep the old handler, so that a layer that turns modal from a touch (it
    // re-registers in front, swallowing, as a window opens over it) would let the next touches through to
    // the menus behind that window.
    std::erase_if(_handlersToRemove,
                  [handler](const RefPtr<Ref>& d) { return d.get() == handler->delegate(); });
    _handlersToAdd.emplace_back(handler);
    _toAdd = true;
}

void VLTouchDispatcher::addStandardDelegate(VLDelegate<VLTouchAllAtOnceDelegate> delegate, int priority) {
    if (!delegate) {
        platform::Log::warning("VLTouchDispatcher: no standard delegate to add");
        return;
    }
    addHandler(RefPtr<VLStandardTouchHandler>::make(delegate, priority).get());
}

void VLTouchDispatcher::addTargetedDelegate(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority,
                                            bool swallowsTouches) {
    if (!delegate) {
        platform::Log::warning("VLTouchDispatcher: no targeted delegate to add");
        return;
    }
    addHandler(RefPtr<VLTargetedTouchHandler>::make(delegate, priority, swallowsTouches).get());
}

void VLTouchDispatcher::forceRemoveDelegate(Ref* delegate) {
    for (Handlers* list : {&_targetedHandlers, &_standardHandlers}) {
        const auto found =
            std::find_if(list->begin(), list->end(),
                         [delegate](const RefPtr<VLTouchHandler>& h) { return h->delegate() == delegate; });
        if (found != list->end())
            list->erase(found);
    }
}

void VLTouchDispatcher::removeDelegate(Ref* delegate) {
    if (!delegate)
        return;
    if (!_locked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // An addition queued in this dispatch is simply dropped; a delegate that is also registered already is
    // removed after the dispatch, since removal was the last thing asked of it. Leaving it registered would
    // keep a layer that re-registered and then left the scene within one touch retained and taking touches.
    const auto queued =
        std::find_if(_handlersToAdd.begin(), _handlersToAdd.end(),
                     [delegate](const RefPtr<VLTouchHandler>& h) { return h->delegate() == delegate; });
    const bool wasQueued = queued != _handlersToAdd.end();
    if (wasQueued)
        _handlersToAdd.erase(queued);
    if (!wasQueued || isRegistered(delegate)) {
        _handlersToRemove.emplace_back(delegate);
        _toRemove = true;
    }
}

void VLTouchDispatcher::forceRemoveAllDelegates() {
    Handlers targeted, standard;
    targeted.swap(_targetedHandlers);
    standard.swap(_standardHandlers);
}

void VLTouchDispatcher::removeAllDelegates() {
    if (_locked)
        _toQuit = true;
    else
        forceRemoveAllDelegates();
}

VLTouchHandler* VLTouchDispatcher::findHandler(Ref* delegate) const {
    for (const Handlers* list : {&_targetedHandlers, &_standardHandlers}) {
        for (const RefPtr<VLTouchHandler>& handler : *list)
            if (handler->delegate() == delegate)
                return handler.get();
    }
    if (_toAdd) {
        for (const RefPtr<VLTouchHandler>& handler : _handlersToAdd)
            if (handler->delegate() == delegate)
                return handler.get();
    }
    return nullptr;
}

void VLTouchDispatcher::rearrangeHandlers() {
    // Stable, so that handlers of equal priority keep their order.
    auto byPriority = [](const RefPtr<VLTouchHandler>& a, const RefPtr<VLTouchHandler>& b) {
        return a->priority() < b->priority();
    };
    std::stable_sort(_targetedHandlers.begin(), _targetedHandlers.end(), byPriority);
    std::stable_sort(_standardHandlers.begin(), _standardHandlers.end(), byPriority);
}

void VLTouchDispatcher::setPriority(int priority, Ref* delegate) {
    VLTouchHandler* handler = findHandler(delegate);
    if (!handler)
        return;
    handler->setPriority(priority);
    // Re-sorting the lists that a dispatch is walking would skip or repeat handlers.
    if (_locked)
        _toRearrange = true;
    else
        rearrangeHandlers();
}

void VLTouchDispatcher::dispatchTargeted(VLTargetedTouchHandler& handler, VLTouch* touch, VLEvent* event,
                                         VLTouchType type, bool& claimed) {
    VLTouchOneByOneDelegate* delegate = handler.touchDelegate();
    if (type == VLTouchType::Began) {
        claimed = delegate->vlTouchBegan(touch, event);
        if (claimed)
            handler.claim(touch);
        return;
    }
    claimed = handler.hasClaimed(touch);
    if (!claimed)
        return;
    if (handler.enabledSelectors() & vlTouchPhaseBit(type)) {
        if (type == VLTouchType::Moved)
            delegate->vlTouchMoved(touch, event);
        else if (type == VLTouchType::Ended)
            delegate->vlTouchEnded(touch, event);
        else
            delegate->vlTouchCancelled(touch, event);
    }
    if (type == VLTouchType::Ended || type == VLTouchType::Cancelled)
        handler.unclaim(touch);
}

void VLTouchDispatcher::touches(const VLTouchSet& touches, VLEvent* event, VLTouchType type) {
    _locked = true;
    // The handler lists cannot change until the dispatch ends, so they are walked in place.
    const bool trackRemaining = !_targetedHandlers.empty() && !_standardHandlers.empty();
    if (trackRemaining)
        _remainingTouches.assign(touches.begin(), touches.end());

    if (!_targetedHandlers.empty()) {
        for (VLTouch* touch : touches) {
            for (const RefPtr<VLTouchHandler>& entry : _targetedHandlers) {
                auto& handler = static_cast<VLTargetedTouchHandler&>(*entry);
                bool claimed = false;
                dispatchTargeted(handler, touch, event, type, claimed);
                if (claimed && handler.swallowsTouches()) {
                    if (trackRemaining)
                        std::erase(_remainingTouches, touch);
                    break;
                }
            }
        }
    }

    const VLTouchSet& rest = trackRemaining ? _remainingTouches : touches;
    if (!_standardHandlers.empty() && !rest.empty()) {
        const unsigned bit = vlTouchPhaseBit(type);
        for (const RefPtr<VLTouchHandler>& entry : _standardHandlers) {
            auto& handler = static_cast<VLStandardTouchHandler&>(*entry);
            if (!(handler.enabledSelectors() & bit))
                continue;
            VLTouchAllAtOnceDelegate* delegate = handler.touchDelegate();
            switch (type) {
            case VLTouchType::Began:
                delegate->vlTouchesBegan(rest, event);
                break;
            case VLTouchType::Moved:
                delegate->vlTouchesMoved(rest, event);
                break;
            case VLTouchType::Ended:
                delegate->vlTouchesEnded(rest, event);
                break;
            case VLTouchType::Cancelled:
                delegate->vlTouchesCancelled(rest, event);
                break;
            }
        }
    }
    _remainingTouches.clear();
    _locked = false;

    if (_toAdd) {
        _toAdd = false;
        Handlers queued;
        queued.swap(_handlersToAdd);
        for (const RefPtr<VLTouchHandler>& handler : queued)
            forceAddHandler(handler.get(), dynamic_cast<VLTargetedTouchHandler*>(handler.get())
                                               ? _targetedHandlers
                                               : _standardHandlers);
    }
    if (_toRemove) {
        _toRemove = false;
        std::vector<RefPtr<Ref>> queued;
        queued.swap(_handlersToRemove);
        for (const RefPtr<Ref>& delegate : queued)
            forceRemoveDelegate(delegate.get());
    }
    if (_toQuit) {
        _toQuit = false;
        forceRemoveAllDelegates();
    }
    if (_toRearrange) {
        _toRearrange = false;
        rearrangeHandlers();
    }
}

void VLTouchDispatcher::touchesBegan(const VLTouchSet& touches, VLEvent* event) {
    if (_dispatchEvents)
        this->touches(touches, event, VLTouchType::Began);
}

void VLTouchDispatcher::touchesMoved(const VLTouchSet& touches, VLEvent* event) {
    if (_dispatchEvents)
        this->touches(touches, event, VLTouchType::Moved);
}

void VLTouchDispatcher::touchesEnded(const VLTouchSet& touches, VLEvent* event) {
    if (_dispatchEvents)
        this->touches(touches, event, VLTouchType::Ended);
}

void VLTouchDispatcher::touchesCancelled(const VLTouchSet& touches, VLEvent* event) {
    if (_dispatchEvents)
        this->touches(touches, event, VLTouchType::Cancelled);
}
