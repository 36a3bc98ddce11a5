/*
 * Checks the camera orbit against positions worked out by hand: where the eye lands for given
 * radius and angles, how an eye position reads back as spherical coordinates, and what reversing
 * and copying yield. An orbit takes the camera's centre when it starts, so the camera is restored
 * or moved before startWithTarget. Radii count in multiples of the default eye distance.
 */
#include "engine/core/EngineTest.h"

#include "engine/actions/VLOrbitCamera.h"
#include "engine/actions/VLReverseTime.h"
#include "engine/core/scene/VLCamera.h"

#include <numbers>

namespace {

using VLCameraActionsTest = EngineNodeTest;

TEST_F(VLCameraActionsTest, AnOrbitPlacesTheEyeOnItsSphereRoundTheCentre) {
    const float z = VLCamera::getZEye();
    struct Case {
        float radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX, t;
        float x, y, zz; // in units of the default eye distance, from the centre
    };
    // With radius r, angleZ leans the eye away from the z axis and angleX turns it from x towards
    // y: x = r sin(Z) cos(X), y = r sin(Z) sin(X), z = r cos(Z). The fifth case at half way has r
    // = 2 + 2 * 0.5 = 3 and Z = 45 degrees, so x and z are both 3 * 0.7071.
    for (const Case& c : {Case{1, 0, 90, 0, 0, 0, 0, 1, 0, 0}, Case{1, 0, 90, 0, 0, 0, 0.5f, 1, 0, 0},
                          Case{1, 0, 90, 0, 0, 0, 1, 1, 0, 0}, Case{1, 0, 90, 0, 90, 0, 0.5f, 0, 1, 0},
                          Case{2, 2, 0, 90, 0, 0, 0.5f, 3 * 0.70710678f, 0, 3 * 0.70710678f},
                          Case{1, 0, 0, 0, 0, 0, 0.3f, 0, 0, 1}}) {
        node->camera()->restore();
        auto orbit = RefPtr<VLOrbitCamera>::make(1, c.radius, c.deltaRadius, c.angleZ, c.deltaAngleZ,
                                                 c.angleX, c.deltaAngleX);
        orbit->startWithTarget(node.get());
        orbit->update(c.t);
        float x, y, zz;
        node->camera()->eyeX(&x, &y, &zz);
        EXPECT_NEAR(x / z, c.x, 1e-4) << c.angleZ << "/" << c.angleX << " at " << c.t;
        EXPECT_NEAR(y / z, c.y, 1e-4);
        // Compared in camera units rather than as a ratio, hence the much smaller tolerance.
        EXPECT_NEAR(zz, c.zz * z, 1e-9);
        EXPECT_TRUE(node->camera()->dirty());
    }

    // Around a centre elsewhere, with a radius large enough to tell the eye from the centre in floats.
    node->camera()->restore();
    node->camera()->setCenterX(5, 6, 7);
    auto orbit = RefPtr<VLOrbitCamera>::make(1, 1e8f, 0, 90, 0, 0, 0);
    // The start must come after the centre is set, because it records the centre that the offsets
    // are added to. At 90 and 0 degrees the whole radius falls on x, leaving y and z at 6 and 7.
    orbit->startWithTarget(node.get());
    EXPECT_EQ(orbit->centerXOrig(), 5);
    orbit->update(0.5f);
    float x, y, zz;
    node->camera()->eyeX(&x, &y, &zz);
    EXPECT_NEAR(x, 5 + 1e8f * z, 1e-4);
    EXPECT_NEAR(y, 6, 1e-4);
    EXPECT_NEAR(zz, 7, 1e-4);
}

TEST_F(VLCameraActionsTest, SphericalCoordinatesOfTheCamera) {
    auto orbit = RefPtr<VLOrbitCamera>::make(1, 1, 0, 0, 0, 0, 0);
    orbit->startWithTarget(node.get());
    // Starting at -1, which no expected result equals, shows that all three outputs are written.
    float radius = -1, zenith = -1, azimuth = -1;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1) << "a fresh camera stands one default distance above its centre";
    EXPECT_FLOAT_EQ(zenith, 0);
    EXPECT_FLOAT_EQ(azimuth, 0);
    // The arcsine of 1/√2 alone gives 45 degrees; as x is negative, the azimuth must be 180 - 45 =
    // 135 degrees.
    node->camera()->setEyeX(-1, 1, 0);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(zenith, std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(azimuth, std::numbers::pi_v<float> * 3 / 4) << "behind the y axis";
}

TEST_F(VLCameraActionsTest, ACameraActionReversesAsItselfPlayedBackwardsAndCopiesItsValues) {
    auto orbit = RefPtr<VLOrbitCamera>::make(2, 1, 3, 10, 20, 30, 40);
    auto* reverse = dynamic_cast<VLReverseTime*>(orbit->reverse());
    ASSERT_NE(reverse, nullptr);
    // The reverse wraps this very orbit instead of building one with negated deltas.
    EXPECT_EQ(reverse->other(), orbit.get());
    EXPECT_EQ(reverse->duration(), 2);
    RefPtr<VLAction> copy = orbit->copy();
    auto* orbitCopy = dynamic_cast<VLOrbitCamera*>(copy.get());
    ASSERT_NE(orbitCopy, nullptr);
    EXPECT_EQ(orbitCopy->deltaRadius(), 3);
    EXPECT_EQ(orbitCopy->deltaAngleX(), 40);
    EXPECT_EQ(orbitCopy->duration(), 2);
}

} // namespace
