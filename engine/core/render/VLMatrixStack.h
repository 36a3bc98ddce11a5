#pragma once

#include "engine/core/render/VLMatrix.h"

// The fixed-function-style matrix state of the renderer: a model-view, a projection and a texture stack, one
// of them current. Drawing code runs on the main thread only, so the stacks are process-wide and unlocked.
// Each stack starts with an identity matrix on it, created by the first operation.

inline constexpr int VM_GL_MODELVIEW = 0x1700;
inline constexpr int VM_GL_PROJECTION = 0x1701;
inline constexpr int VM_GL_TEXTURE = 0x1702;

// Makes the stack of the mode current; any other value changes nothing.
void vmGLMatrixMode(int mode);
void vmGLPushMatrix();
// The bottom matrix of a stack is never popped: a pop too many is logged and ignored.
void vmGLPopMatrix();
void vmGLLoadIdentity();
// top = top x m.
void vmGLMultMatrix(const vmMat4* m);
void vmGLTranslatef(float x, float y, float z);
void vmGLGetMatrix(int mode, vmMat4* out);
// Drops the stacks; the next operation starts them afresh with identity tops and model-view current.
void vmGLFreeAll();
