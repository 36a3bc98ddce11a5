#include "engine/actions/VLCallFuncQV.h"

RefPtr<VLAction> VLCallFuncQV::copy() const {
    return RefPtr<VLCallFuncQV>::make(targetCallback(), _selector);
}

void VLCallFuncQV::startWithTarget(Ref* target) {
    VLActionInstant::startWithTarget(target);
    execute();
}

void VLCallFuncQV::execute() {
    if (Ref* callbackTarget = targetCallback(); callbackTarget && _selector)
        _selector(callbackTarget);
}

RefPtr<VLAction> VLCallFuncQVN::copy() const {
    return RefPtr<VLCallFuncQVN>::make(targetCallback(), _selectorN);
}

void VLCallFuncQVN::execute() {
    if (Ref* callbackTarget = targetCallback(); callbackTarget && _selectorN)
        _selectorN(callbackTarget, targetNode());
}

RefPtr<VLAction> VLCallFuncQVND::copy() const {
    return RefPtr<VLCallFuncQVND>::make(targetCallback(), _callbackMethod, _data);
}

void VLCallFuncQVND::execute() {
    if (Ref* callbackTarget = targetCallback(); callbackTarget && _callbackMethod)
        _callbackMethod(callbackTarget, targetNode(), _data);
}
