/*
 * Copies and performs the call-back that hands its target a retained object.
 */
#include "engine/actions/VLCallFunc.h"

RefPtr<VLAction> VLCallFuncO::copy() const {
    return RefPtr<VLCallFuncO>::make(targetCallback(), _selectorO, _object.get());
}

void VLCallFuncO::execute() {
    if (targetCallback() && _selectorO)
        _selectorO(targetCallback(), _object.get());
}
