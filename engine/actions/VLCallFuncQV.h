#pragma once

#include "engine/actions/VLActionInstant.h"
#include "platform/RefPtr.h"

#include <functional>
#include <type_traits>

class VLNode;

// Call-backs made the moment the action starts: during runAction when run alone, and when a sequence or
// spawn reaches it. The call-back target is NOT kept alive by the action: once the target is gone, the
// call does nothing (the screens that use these let their windows go while a sequence may still run).
class VLCallFuncQV : public VLActionInstant {
public:
    using Selector = std::function<void(Ref* targetCallback)>;

    VLCallFuncQV(Ref* targetCallback, Selector selector)
        : _targetCallback(targetCallback), _selector(std::move(selector)) {}
    template <class T>
    static VLCallFuncQV* actionWithTarget(T* target, void (T::*selector)()) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncQV>(target,
                                             [selector](Ref* t) { (static_cast<T*>(t)->*selector)(); });
    }

    // Null once the target is gone.
    Ref* targetCallback() const { return _targetCallback.get(); }
    void setTargetCallback(Ref* target) { _targetCallback = target; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // Also sent directly, without running the action: the node argument is then null.
    virtual void execute();

protected:
    explicit VLCallFuncQV(Ref* targetCallback) : _targetCallback(targetCallback) {}

private:
    WeakRef<Ref> _targetCallback;
    Selector _selector;
};

class VLCallFuncQVN : public VLCallFuncQV {
public:
    using Selector = std::function<void(Ref* targetCallback, VLNode* node)>;

    VLCallFuncQVN(Ref* targetCallback, Selector selector)
        : VLCallFuncQV(targetCallback), _selectorN(std::move(selector)) {}
    template <class T>
    static VLCallFuncQVN* actionWithTarget(T* target, void (T::*selector)(VLNode*)) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncQVN>(
            target, [selector](Ref* t, VLNode* node) { (static_cast<T*>(t)->*selector)(node); });
    }

    RefPtr<VLAction> copy() const override;
    void execute() override;

protected:
    explicit VLCallFuncQVN(Ref* targetCallback) : VLCallFuncQV(targetCallback) {}

private:
    Selector _selectorN;
};

class VLCallFuncQVND : public VLCallFuncQVN {
public:
    using CallbackMethod = std::function<void(Ref* targetCallback, VLNode* node, void* data)>;

    VLCallFuncQVND(Ref* targetCallback, CallbackMethod method, void* data)
        : VLCallFuncQVN(targetCallback), _callbackMethod(std::move(method)), _data(data) {}
    template <class T>
    static VLCallFuncQVND* actionWithTarget(T* target, void (T::*selector)(VLNode*, void*), void* data) {
        static_assert(std::is_base_of_v<Ref, T>);
        return newAutoreleased<VLCallFuncQVND>(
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
