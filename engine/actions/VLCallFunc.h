#pragma once

// Call-back actions: the step of an animation's timeline that calls into the game.

#include "engine/actions/VLActionInstant.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <type_traits>

class VLNode;

// When a call-back action calls: when it is updated (its first step, or when its sequence reaches it), or
// the moment it starts (during runAction when run alone, and when a sequence or spawn reaches it).
enum class VLCallTime { WhenUpdated, WhenStarted };

// Call-backs into the game at the end of an animation. Two families share this code and differ only in how
// they hold the target (Handle) and when they call: the plain family below (VLCallFunc, N, ND, O) retains
// its target for as long as the action lives and calls when updated; the QV family (VLCallFuncQV.h) holds
// its target weakly and calls when started. A null or gone target makes the call a no-op. The plain form
// calls a member function without argument; the N and ND forms pass the running node, and the node and a
// data pointer.
template <template <class> class Handle, VLCallTime callTime>
class VLCallFuncOf : public VLActionInstant {
public:
    using Selector = std::function<void(Ref* targetCallback)>;

    VLCallFuncOf(Ref* targetCallback, Selector selector)
        : _targetCallback(targetCallback), _selector(std::move(selector)) {}
    template <class T>
    [[nodiscard]] static VLCallFuncOf* actionWithTarget(T* target, void (T::*selector)()) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncOf>(target,
                                             [selector](Ref* t) { (static_cast<T*>(t)->*selector)(); });
    }

    // Null once a weakly held target is gone.
    Ref* targetCallback() const { return _targetCallback.get(); }
    void setTargetCallback(Ref* target) { _targetCallback = target; }

    RefPtr<VLAction> copy() const override { return RefPtr<VLCallFuncOf>::make(targetCallback(), _selector); }
    void startWithTarget(Ref* target) override {
        VLActionInstant::startWithTarget(target);
        if constexpr (callTime == VLCallTime::WhenStarted)
            execute();
    }
    void update(float) override {
        if constexpr (callTime == VLCallTime::WhenUpdated)
            execute();
    }
    // Also sent directly by callers that want the call without running the action (the node argument of
    // the N and ND forms is then null).
    virtual void execute() {
        if (Ref* target = targetCallback(); target && _selector)
            _selector(target);
    }

protected:
    explicit VLCallFuncOf(Ref* targetCallback) : _targetCallback(targetCallback) {}

private:
    Handle<Ref> _targetCallback;
    Selector _selector;
};

// Passes the node the action runs on (null when it runs on no node).
template <template <class> class Handle, VLCallTime callTime>
class VLCallFuncNOf : public VLCallFuncOf<Handle, callTime> {
public:
    using Selector = std::function<void(Ref* targetCallback, VLNode* node)>;

    VLCallFuncNOf(Ref* targetCallback, Selector selector)
        : VLCallFuncOf<Handle, callTime>(targetCallback), _selectorN(std::move(selector)) {}
    template <class T>
    [[nodiscard]] static VLCallFuncNOf* actionWithTarget(T* target, void (T::*selector)(VLNode*)) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncNOf>(
            target, [selector](Ref* t, VLNode* node) { (static_cast<T*>(t)->*selector)(node); });
    }

    RefPtr<VLAction> copy() const override {
        return RefPtr<VLCallFuncNOf>::make(this->targetCallback(), _selectorN);
    }
    void execute() override {
        if (Ref* target = this->targetCallback(); target && _selectorN)
            _selectorN(target, this->targetNode());
    }

protected:
    explicit VLCallFuncNOf(Ref* targetCallback) : VLCallFuncOf<Handle, callTime>(targetCallback) {}

private:
    Selector _selectorN;
};

// Passes the node and a data pointer that the action never owns.
template <template <class> class Handle, VLCallTime callTime>
class VLCallFuncNDOf : public VLCallFuncNOf<Handle, callTime> {
public:
    using CallbackMethod = std::function<void(Ref* targetCallback, VLNode* node, void* data)>;

    VLCallFuncNDOf(Ref* targetCallback, CallbackMethod method, void* data)
        : VLCallFuncNOf<Handle, callTime>(targetCallback), _callbackMethod(std::move(method)), _data(data) {}
    template <class T>
    [[nodiscard]] static VLCallFuncNDOf* actionWithTarget(T* target, void (T::*selector)(VLNode*, void*),
                                                          void* data) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncNDOf>(
            target, [selector](Ref* t, VLNode* node, void* d) { (static_cast<T*>(t)->*selector)(node, d); },
            data);
    }

    const CallbackMethod& callbackMethod() const { return _callbackMethod; }
    void setCallbackMethod(CallbackMethod method) { _callbackMethod = std::move(method); }
    void* data() const { return _data; }

    RefPtr<VLAction> copy() const override {
        return RefPtr<VLCallFuncNDOf>::make(this->targetCallback(), _callbackMethod, _data);
    }
    void execute() override {
        if (Ref* target = this->targetCallback(); target && _callbackMethod)
            _callbackMethod(target, this->targetNode(), _data);
    }

private:
    CallbackMethod _callbackMethod;
    void* _data;
};

using VLCallFunc = VLCallFuncOf<RefPtr, VLCallTime::WhenUpdated>;
using VLCallFuncN = VLCallFuncNOf<RefPtr, VLCallTime::WhenUpdated>;
using VLCallFuncND = VLCallFuncNDOf<RefPtr, VLCallTime::WhenUpdated>;

// Passes an object that the action retains.
class VLCallFuncO : public VLCallFunc {
public:
    using Selector = std::function<void(Ref* targetCallback, Ref* object)>;

    VLCallFuncO(Ref* targetCallback, Selector selector, Ref* object)
        : VLCallFunc(targetCallback), _selectorO(std::move(selector)), _object(object) {}
    template <class T, class O>
    [[nodiscard]] static VLCallFuncO* actionWithTarget(T* target, void (T::*selector)(O*), O* object) {
        static_assert(std::is_base_of_v<Ref, T> && std::is_base_of_v<Ref, O>);
        return newAutoreleased<VLCallFuncO>(
            target, [selector](Ref* t, Ref* o) { (static_cast<T*>(t)->*selector)(static_cast<O*>(o)); },
            object);
    }

    Ref* object() const { return _object.get(); }
    void setObject(Ref* object) { _object = object; }

    RefPtr<VLAction> copy() const override;
    void execute() override;

private:
    Selector _selectorO;
    RefPtr<Ref> _object;
};
