#pragma once

#include "engine/core/base/VLTypes.h"

// Nodes whose drawing blends with what lies below by a pair of GL factors.
class VLBlendProtocol {
public:
    virtual vlBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(vlBlendFunc blendFunc) = 0;

protected:
    VLBlendProtocol() = default;
    ~VLBlendProtocol() = default;
};
