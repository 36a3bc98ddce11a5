/*
 * Explicit instantiations of the target-only, node and node-with-data call-back templates.
 */
#include "engine/actions/VLCallFuncQV.h"

template class VLCallFuncOf<VLWeakCallTarget>;
template class VLCallFuncNOf<VLWeakCallTarget>;
template class VLCallFuncNDOf<VLWeakCallTarget>;
