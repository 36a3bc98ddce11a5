/*
 * Keeps a view's eye, centre and up vector, and turns them into a look-at matrix only when needed.
 * The setters just mark the camera dirty; locate rebuilds the matrix if it is marked, then
 * multiplies it onto the current one.
 */
#include "engine/core/scene/VLCamera.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/render/VLMatrixStack.h"

#include <cstdio>

VLCamera::VLCamera() {
    restore();
}

// Tiny but not zero: with the eye exactly on the centre there would be no viewing direction.
float VLCamera::getZEye() {
    return 1.1920929e-7f;
}

void VLCamera::restore() {
    _eyeX = _eyeY = 0;
    _eyeZ = getZEye();
    _centerX = _centerY = _centerZ = 0;
    _upX = 0;
    _upY = 1;
    _upZ = 0;
    // Identity and not dirty, so locate applies no look-at until a setter is called.
    vmMat4Identity(&_lookupMatrix);
    _dirty = false;
}

void VLCamera::setEyeX(float x, float y, float z) {
    _eyeX = x;
    _eyeY = y;
    _eyeZ = z;
    _dirty = true;
}

void VLCamera::setCenterX(float x, float y, float z) {
    _centerX = x;
    _centerY = y;
    _centerZ = z;
    _dirty = true;
}

void VLCamera::setUpX(float x, float y, float z) {
    _upX = x;
    _upY = y;
    _upZ = z;
    _dirty = true;
}

void VLCamera::eyeX(float* x, float* y, float* z) const {
    *x = _eyeX;
    *y = _eyeY;
    *z = _eyeZ;
}

void VLCamera::centerX(float* x, float* y, float* z) const {
    *x = _centerX;
    *y = _centerY;
    *z = _centerZ;
}

void VLCamera::upX(float* x, float* y, float* z) const {
    *x = _upX;
    *y = _upY;
    *z = _upZ;
}

void VLCamera::locate() {
    if (_dirty) {
        const vmVec3 eye{_eyeX, _eyeY, _eyeZ}, center{_centerX, _centerY, _centerZ}, up{_upX, _upY, _upZ};
        vmMat4LookAt(&_lookupMatrix, &eye, &center, &up);
        _dirty = false;
    }
    vmGLMultMatrix(&_lookupMatrix);
}

std::string VLCamera::description() const {
    char text[96];
    std::snprintf(text, sizeof text, " | center = (%.2f,%.2f,%.2f)>", _centerX, _centerY, _centerZ);
    std::string head = vlDescribe(this);
    // Drops the last character of the head, as the text added ends with its own bracket.
    head.pop_back();
    return head + text;
}
