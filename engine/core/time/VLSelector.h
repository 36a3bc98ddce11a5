#pragma once

#include "platform/core/Ref.h"

// A per-frame or timer call-back of an object: a member function taking the time in seconds. Held as a
// member pointer of the base so that schedulers can keep one type, compare call-backs for identity and call
// them without any lookup per frame.
using VLSelector = void (Ref::*)(float);

// The selector of a member function of any class derived (non-virtually) from Ref; it must only be called
// on objects of that class.
template <class T>
constexpr VLSelector vlSelector(void (T::*method)(float)) {
    return static_cast<VLSelector>(method);
}
