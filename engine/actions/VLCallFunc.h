#pragma once

#include "engine/actions/VLActionInstant.h"
#include "platform/RefPtr.h"

#include <functional>
#include <type_traits>

class VLNode;

// Call-backs into the game at the end of an animation, made when the action is updated (its first step, or
// when its sequence reaches it). The call-back target is retained for as long as the action lives; a null
// target makes the call a no-op. The plain form calls a member function without argument; the N, ND and O
// forms below pass the running node, the node and a data pointer, or a retained object.
class VLCallFunc : public VLActionInstant {
public:
    using Selector = std::function<void(Ref* targetCallback)>;

    VLCallFunc(Ref* targetCallback, Selector selector)
        : _targetCallback(targetCallback), _selector(std::move(selector)) {}
    template <class T>
    static VLCallFunc* actionWithTarget(T* target, void (T::*selector)()) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFunc>(target, [selector](Ref* t) { (static_cast<T*>(t)->*selector)(); });
    }

    Ref* targetCallback() const { return _targetCallback.get(); }
    void setTargetCallback(Ref* target) { _targetCallback = target; }

    RefPtr<VLAction> copy() const override;
    void update(float) override { execute(); }
    // Also sent directly by callers that want the call without running the action.
    virtual void execute();

protected:
    explicit VLCallFunc(Ref* targetCallback) : _targetCallback(targetCallback) {}

private:
    RefPtr<Ref> _targetCallback;
    Selector _selector;
};

// Passes the node the action runs on (null when it runs on no node).
class VLCallFuncN : public VLCallFunc {
public:
    using Selector = std::function<void(Ref* targetCallback, VLNode* node)>;

    VLCallFuncN(Ref* targetCallback, Selector selector)
        : VLCallFunc(targetCallback), _selectorN(std::move(selector)) {}
    template <class T>
    static VLCallFuncN* actionWithTarget(T* target, void (T::*selector)(VLNode*)) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncN>(
            target, [selector](Ref* t, VLNode* node) { (static_cast<T*>(t)->*selector)(node); });
    }

    RefPtr<VLAction> copy() const override;
    void execute() override;

protected:
    explicit VLCallFuncN(Ref* targetCallback) : VLCallFunc(targetCallback) {}

private:
    Selector _selectorN;
};

// Passes the node and a data pointer that the action never owns.
class VLCallFuncND : public VLCallFuncN {
public:
    using CallbackMethod = std::function<void(Ref* targetCallback, VLNode* node, void* data)>;

    VLCallFuncND(Ref* targetCallback, CallbackMethod method, void* data)
        : VLCallFuncN(targetCallback), _callbackMethod(std::move(method)), _data(data) {}
    template <class T>
    static VLCallFuncND* actionWithTarget(T* target, void (T::*selector)(VLNode*, void*), void* data) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncND>(
            target, [selector](Ref* t, VLNode* node, void* d) { (static_cast<T*>(t)->*selector)(node, d); },
            data);
    }

    const CallbackMethod& callbackMethod() const { return _callbackMethod; }
    void setCallbackMethod(CallbackMethod method) { _callbackMethod = std::move(method); }
    void* data() const { return _data; }

    RefPtr<VLAction> copy() const override;
    void execute() override;

private:
    CallbackMethod _callbackMethod;
    void* _data;
};

// Passes an object that the action retains.
class VLCallFuncO : public VLCallFunc {
public:
    using Selector = std::function<void(Ref* targetCallback, Ref* object)>;

    VLCallFuncO(Ref* targetCallback, Selector selector, Ref* object)
        : VLCallFunc(targetCallback), _selectorO(std::move(selector)), _object(object) {}
    template <class T, class O>
    static VLCallFuncO* actionWithTarget(T* target, void (T::*selector)(O*), O* object) {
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
