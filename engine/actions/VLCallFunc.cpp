#include "engine/actions/VLCallFunc.h"

RefPtr<VLAction> VLCallFunc::copy() const {
    return RefPtr<VLCallFunc>::make(_targetCallback.get(), _selector);
}

void VLCallFunc::execute() {
    if (_targetCallback && _selector)
        _selector(_targetCallback.get());
}

RefPtr<VLAction> VLCallFuncN::copy() const {
    return RefPtr<VLCallFuncN>::make(targetCallback(), _selectorN);
}

void VLCallFuncN::execute() {
    if (targetCallback() && _selectorN)
        _selectorN(targetCallback(), targetNode());
}

RefPtr<VLAction> VLCallFuncND::copy() const {
    return RefPtr<VLCallFuncND>::make(targetCallback(), _callbackMethod, _data);
}

void VLCallFuncND::execute() {
    if (targetCallback() && _callbackMethod)
        _callbackMethod(targetCallback(), targetNode(), _data);
}

RefPtr<VLAction> VLCallFuncO::copy() const {
    return RefPtr<VLCallFuncO>::make(targetCallback(), _selectorO, _object.get());
}

void VLCallFuncO::execute() {
    if (targetCallback() && _selectorO)
        _selectorO(targetCallback(), _object.get());
}
