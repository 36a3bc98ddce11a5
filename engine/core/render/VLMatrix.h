#pragma once

// The engine's 4x4 matrix and vector maths. Matrices are column-major: element (row r, column c) is at
// index c * 4 + r, the translation at 12, 13, 14. Every function writes its result to the out argument,
// which comes first, and returns it; functions that can fail return null instead.

struct vmMat4 {
    float mat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct vmVec3 {
    float x = 0, y = 0, z = 0;
};

struct vmVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

vmMat4* vmMat4Identity(vmMat4* out);
vmMat4* vmMat4Assign(vmMat4* out, const vmMat4* m);
// out = m1 x m2; out may be either operand.
vmMat4* vmMat4Multiply(vmMat4* out, const vmMat4* m1, const vmMat4* m2);
vmMat4* vmMat4Translation(vmMat4* out, float x, float y, float z);
// Null for a singular matrix; out is then left undefined.
vmMat4* vmMat4Inverse(vmMat4* out, const vmMat4* m);
vmMat4* vmMat4OrthographicProjection(vmMat4* out, float left, float right, float bottom, float top,
                                     float nearVal, float farVal);
// Null when far equals near, the half angle's sine is 0 or the aspect is 0.
vmMat4* vmMat4PerspectiveProjection(vmMat4* out, float fovY, float aspect, float zNear, float zFar);
vmMat4* vmMat4LookAt(vmMat4* out, const vmVec3* eye, const vmVec3* center, const vmVec3* up);

vmVec3* vmVec3Fill(vmVec3* out, float x, float y, float z);
vmVec4* vmVec4Fill(vmVec4* out, float x, float y, float z, float w);
vmVec3* vmVec3Assign(vmVec3* out, const vmVec3* v);
float vmVec3Length(const vmVec3* v);
vmVec3* vmVec3Normalize(vmVec3* out, const vmVec3* v);
vmVec3* vmVec3Cross(vmVec3* out, const vmVec3* v1, const vmVec3* v2);
vmVec3* vmVec3Subtract(vmVec3* out, const vmVec3* v1, const vmVec3* v2);
// out = m x v.
vmVec4* vmVec4Transform(vmVec4* out, const vmVec4* v, const vmMat4* m);
// (x, y, z, 1) through m, then divided by w.
vmVec3* vmVec3TransformCoord(vmVec3* out, const vmVec3* v, const vmMat4* m);

float vmSQR(float s);
float vmDegreesToRadians(float degrees);
float vmMin(float a, float b);
float vmMax(float a, float b);
