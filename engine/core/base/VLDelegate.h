#pragma once

#include "platform/core/RefPtr.h"

#include <concepts>
#include <cstddef>

// A reference-counted object that implements `Interface` (a delegate or another protocol), referred to
// without owning it. Operations that need an object of a protocol take this instead of a plain object that
// they would cast when calling it: the compiler checks the protocol where it is handed over, and a call
// through the handle of an object that is gone finds null.
template <class T, class Interface>
concept VLRefImplementing = std::derived_from<T, Ref> && std::derived_from<T, Interface>;

template <class Interface>
class VLDelegate {
public:
    VLDelegate() = default;
    VLDelegate(std::nullptr_t) {}
    template <VLRefImplementing<Interface> T>
    VLDelegate(T* object) : _object(object), _interface(object) {}

    // The interface, or null when none was given or the object is gone.
    Interface* get() const { return _object.get() ? _interface : nullptr; }
    // The object itself, for whoever keeps it alive or compares it.
    Ref* object() const { return _object.get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    WeakRef<Ref> _object;
    Interface* _interface = nullptr;
};
