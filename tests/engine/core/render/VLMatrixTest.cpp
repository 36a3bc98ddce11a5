/*
 * Checks the matrix stacks and the matrix functions by their numbers. The stack tests go through
 * the vmGL calls, which act on the current stack, and read the result back with vmGLGetMatrix. The
 * other tests call the vmMat4 functions directly, including the inputs for which these return null
 * instead of a matrix.
 */
#include "engine/core/render/VLMatrix.h"
#include "engine/core/render/VLMatrixStack.h"

#include <gtest/gtest.h>

namespace {

// Relies on a default-constructed vmMat4 being the identity, and compares exactly, without a
// tolerance.
bool isIdentity(const vmMat4& m) {
    const vmMat4 identity;
    for (int i = 0; i < 16; ++i)
        if (m.mat[i] != identity.mat[i])
            return false;
    return true;
}

class VLMatrixStackTest : public ::testing::Test {
protected:
    // The stacks outlive a single test, so they are freed on both sides: before, against what
    // earlier tests left, and after, for the tests that follow.
    void SetUp() override { vmGLFreeAll(); }
    void TearDown() override { vmGLFreeAll(); }
};

TEST_F(VLMatrixStackTest, StacksStartWithIdentityAndModelViewCurrent) {
    vmMat4 m;
    // Spoils the matrix first, so the identity check can pass only if vmGLGetMatrix really writes
    // to it.
    m.mat[0] = 9;
    vmGLGetMatrix(VM_GL_PROJECTION, &m);
    EXPECT_TRUE(isIdentity(m));
    vmGLTranslatef(1, 2, 3);
    vmGLGetMatrix(VM_GL_MODELVIEW, &m);
    EXPECT_EQ(m.mat[12], 1);
    EXPECT_EQ(m.mat[14], 3);
}

TEST_F(VLMatrixStackTest, UnknownModeKeepsTheCurrentStack) {
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLMatrixMode(1234);
    vmGLTranslatef(5, 0, 0);
    vmMat4 m;
    vmGLGetMatrix(VM_GL_PROJECTION, &m);
    EXPECT_EQ(m.mat[12], 5);
    vmGLGetMatrix(VM_GL_MODELVIEW, &m);
    EXPECT_TRUE(isIdentity(m));
}

TEST_F(VLMatrixStackTest, DeepPushesGrowTheStackAndKeepEveryMatrix) {
    // Far past the first room of 30 and the growth of 50.
    for (int i = 1; i <= 100; ++i) {
        vmGLPushMatrix();
        vmGLTranslatef(1, 0, 0);
    }
    vmMat4 m;
    // Each level was pushed as a copy and moved by 1, so level i holds a translation of i. A
    // matrix lost or moved while growing shows at its own level.
    for (int i = 100; i >= 1; --i) {
        vmGLGetMatrix(VM_GL_MODELVIEW, &m);
        ASSERT_EQ(m.mat[12], static_cast<float>(i));
        vmGLPopMatrix();
    }
    vmGLGetMatrix(VM_GL_MODELVIEW, &m);
    EXPECT_TRUE(isIdentity(m));
}

TEST_F(VLMatrixStackTest, PoppingTheLastMatrixIsIgnored) {
    vmGLTranslatef(4, 0, 0);
    vmGLPopMatrix();
    vmGLPopMatrix();
    // Had a pop removed or reset the bottom matrix, this would give 1; the kept translation makes
    // it 4 + 1 = 5.
    vmGLTranslatef(1, 0, 0);
    vmMat4 m;
    vmGLGetMatrix(VM_GL_MODELVIEW, &m);
    EXPECT_EQ(m.mat[12], 5) << "the bottom matrix survives an unbalanced pop";
}

TEST(VLMatrixTest, InverseUndoesAMatrixAndRefusesSingularOnes) {
    vmMat4 m, inverse, product;
    vmMat4 translation, perspective;
    vmMat4Translation(&translation, 3, -2, 5);
    ASSERT_NE(vmMat4PerspectiveProjection(&perspective, 60, 1.5f, 0.1f, 100), nullptr);
    vmMat4Multiply(&m, &perspective, &translation);
    ASSERT_NE(vmMat4Inverse(&inverse, &m), nullptr);
    vmMat4Multiply(&product, &m, &inverse);
    const vmMat4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.mat[i], identity.mat[i], 1e-4) << i;

    // With one column all zero the determinant is 0, so no inverse exists.
    vmMat4 zeroColumn;
    zeroColumn.mat[4] = zeroColumn.mat[5] = zeroColumn.mat[6] = zeroColumn.mat[7] = 0;
    EXPECT_EQ(vmMat4Inverse(&inverse, &zeroColumn), nullptr);
}

TEST(VLMatrixTest, PerspectiveRefusesDegenerateVolumes) {
    vmMat4 m;
    // The refused cases in turn: near and far planes coincide, the aspect ratio is 0, the field of
    // view is 0. Each would lead to a division by zero.
    EXPECT_EQ(vmMat4PerspectiveProjection(&m, 60, 1, 10, 10), nullptr);
    EXPECT_EQ(vmMat4PerspectiveProjection(&m, 60, 0, 1, 10), nullptr);
    EXPECT_EQ(vmMat4PerspectiveProjection(&m, 0, 1, 1, 10), nullptr);
}

TEST(VLMatrixTest, OrthographicMapsTheBoxOntoTheUnitCube) {
    vmMat4 m;
    vmMat4OrthographicProjection(&m, 0, 480, 0, 320, -1024, 1024);
    // The far corner of the 480 by 320 box: 2 * 480 / 480 - 1 = 1 across, and the same upwards.
    vmVec3 corner{480, 320, 0}, out;
    vmVec3TransformCoord(&out, &corner, &m);
    EXPECT_NEAR(out.x, 1, 1e-6);
    EXPECT_NEAR(out.y, 1, 1e-6);
}

TEST(VLMatrixTest, LookAtFromAboveTheOriginIsATranslationAlongZ) {
    vmMat4 m;
    const vmVec3 eye{0, 0, 10}, center{0, 0, 0}, up{0, 1, 0};
    vmMat4LookAt(&m, &eye, &center, &up);
    vmMat4 expected;
    // An eye 10 up the z axis sees the origin 10 in front of it, which is at -10 in eye space.
    vmMat4Translation(&expected, 0, 0, -10);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.mat[i], expected.mat[i], 1e-6) << i;
}

} // namespace
