#pragma once

#include "platform/core/Ref.h"

#include <cstddef>
#include <utility>

// The one smart pointer for reference-counted objects: it owns one reference for as long as it points.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Retains: the usual way to keep an object that a factory returned.
    RefPtr(T* object) : _object(object) {
        if (_object)
            _object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(_object, other._object);
        return *this;
    }

    // Takes over a reference the caller already owns (a fresh `new`), without retaining again.
    static RefPtr adopt(T* object) {
        RefPtr pointer;
        pointer._object = object;
        return pointer;
    }

    template <class... Args>
    static RefPtr make(Args&&... args) {
        return adopt(new T(std::forward<Args>(args)...));
    }

    void reset() {
        if (T* object = std::exchange(_object, nullptr))
            object->release();
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a._object == b._object; }
    friend bool operator==(const RefPtr& a, const T* b) { return a._object == b; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a._object == nullptr; }

private:
    T* _object = nullptr;
};

// A handle that does not own: where an object is only referred to (a call-back target, a delegate), a call
// through a dead handle must do nothing instead of touching freed memory. Meant for the thread that owns the
// object; it does not keep the object alive while in use.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : _object(object) {
        if (object)
            _alive = object->aliveFlag();
    }
    // The object, or null once it has been destroyed.
    T* get() const { return (_alive && _alive->load(std::memory_order_acquire)) ? _object : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // Whether this handle was ever given an object (dead or alive).
    bool wasSet() const { return _object != nullptr; }

private:
    T* _object = nullptr;
    std::shared_ptr<const std::atomic<bool>> _alive;
};
