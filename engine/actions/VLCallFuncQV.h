#pragma once

#include "engine/actions/VLCallFunc.h"

// The QV family's hold: the call-back target is NOT kept alive by the action, and the call is made the
// moment the action starts (during runAction when run alone, and when a sequence or spawn reaches it). Once
// the target is gone, the call does nothing: the screens that use these let their windows go while a
// sequence may still run.
struct VLWeakCallTarget {
    using Handle = WeakRef<Ref>;
    static constexpr bool callsWhenStarted = true;
};

using VLCallFuncQV = VLCallFuncOf<VLWeakCallTarget>;
using VLCallFuncQVN = VLCallFuncNOf<VLWeakCallTarget>;
using VLCallFuncQVND = VLCallFuncNDOf<VLWeakCallTarget>;

// Compiled once, in VLCallFuncQV.cpp.
extern template class VLCallFuncOf<VLWeakCallTarget>;
extern template class VLCallFuncNOf<VLWeakCallTarget>;
extern template class VLCallFuncNDOf<VLWeakCallTarget>;
