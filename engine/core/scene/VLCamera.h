#pragma once

#include "engine/core/render/VLMatrix.h"
#include "platform/core/Ref.h"

#include <string>

// The eye, centre and up vector of a node's view, applied as a look-at matrix on top of the node's
// transform. A camera at its defaults changes nothing visible; grid effects and scene transitions move it.
class VLCamera : public Ref {
public:
    VLCamera();

    // The default eye distance: small enough that a default camera looks straight down at the node.
    static float getZEye();

    // Eye at (0, 0, getZEye()), centre at the origin, up along y, identity matrix.
    void restore();

    void setEyeX(float x, float y, float z);
    void setCenterX(float x, float y, float z);
    void setUpX(float x, float y, float z);
    void eyeX(float* x, float* y, float* z) const;
    void centerX(float* x, float* y, float* z) const;
    void upX(float* x, float* y, float* z) const;

    bool dirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    const vmMat4& lookupMatrix() const { return _lookupMatrix; }

    // Multiplies the current matrix by the look-at matrix, rebuilt first if the camera moved.
    void locate();

    std::string description() const override;

private:
    float _eyeX = 0, _eyeY = 0, _eyeZ = 0;
    float _centerX = 0, _centerY = 0, _centerZ = 0;
    float _upX = 0, _upY = 0, _upZ = 0;
    bool _dirty = false;
    vmMat4 _lookupMatrix;
};
