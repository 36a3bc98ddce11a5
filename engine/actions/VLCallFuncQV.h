#pragma once

#include "engine/actions/VLCallFunc.h"

// Call-back actions for screens that may be gone before the timeline reaches the call: the call-back target
// is NOT kept alive by the action, and the call is made the moment the action starts.
// Once the target is gone, the call does nothing: the screens that use these let their windows go while a
// sequence may still run.
using VLCallFuncQV = VLCallFuncOf<WeakRef, VLCallTime::WhenStarted>;
using VLCallFuncQVN = VLCallFuncNOf<WeakRef, VLCallTime::WhenStarted>;
using VLCallFuncQVND = VLCallFuncNDOf<WeakRef, VLCallTime::WhenStarted>;
