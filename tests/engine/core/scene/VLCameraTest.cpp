/*
 * Checks that a camera touches the current matrix only once its eye has moved. Moving the eye just
 * marks it dirty; locate() then builds the matrix and clears the mark, and restore() goes back to
 * the start.
 */
#include "engine/core/EngineTest.h"

#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLCamera.h"

namespace {

using VLCameraTest = EngineTest;

TEST_F(VLCameraTest, AFreshCameraChangesNothing) {
    auto camera = RefPtr<VLCamera>::make();
    float x, y, z;
    camera->eyeX(&x, &y, &z);
    EXPECT_EQ(z, 1.1920929e-7f);
    EXPECT_FALSE(camera->dirty());
    vmGLFreeAll();
    // A translation already on the stack shows whether locate() multiplies anything in; the exact
    // comparison allows no rounding.
    vmGLTranslatef(1, 2, 3);
    camera->locate();
    vmMat4 m;
    vmGLGetMatrix(VM_GL_MODELVIEW, &m);
    vmMat4 expected;
    vmMat4Translation(&expected, 1, 2, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.mat[i], expected.mat[i]) << i;
    vmGLFreeAll();
}

TEST_F(VLCameraTest, MovingTheEyeRebuildsTheMatrixOnTheNextLocate) {
    auto camera = RefPtr<VLCamera>::make();
    camera->setEyeX(0, 0, 4);
    EXPECT_TRUE(camera->dirty());
    vmGLFreeAll();
    camera->locate();
    EXPECT_FALSE(camera->dirty());
    EXPECT_EQ(camera->lookupMatrix().mat[14], -4);
    camera->restore();
    EXPECT_EQ(camera->lookupMatrix().mat[14], 0);
    vmGLFreeAll();
}

} // namespace
