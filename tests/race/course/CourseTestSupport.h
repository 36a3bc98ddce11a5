#pragma once

#include "app/settings/GlobalSettings.h"
#include "career/ProfileSettings.h"
#include "engine/core/TextureTestSupport.h"
#include "engine/core/scene/VLDirectorIOS.h"
#include "platform/core/DeviceProfile.h"
#include "race/course/Terrain.h"
#include "race/course/Track.h"

#include <box2d/box2d.h>
#include <memory>

// A director with the GL projections of the real one but no view: its window is whatever size it is told.
class CourseDirector : public VLDirectorIOS {
public:
    static RefPtr<VLDirector> create() { return RefPtr<CourseDirector>::make(); }
    void reshapeProjection(CGSize size) override { VLDirector::reshapeProjection(size); }
};

// A GL test with a headless director on the screen of a chosen device (points, content scale, tablet
// flag), a physics world as the race makes it, and terrains built on them.
class CourseTest : public TextureTest {
public:
    static constexpr platform::DeviceProfile::Kind kAllDevices[] = {
        platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina,
        platform::DeviceProfile::Kind::Retina4, platform::DeviceProfile::Kind::Tablet};

protected:
    void SetUp() override {
        VLDirector::setDefaultDirector(&CourseDirector::create);
        // Singletons of the process, there before the count of live objects starts.
        GlobalSettings::sharedInstance();
        ProfileSettings::sharedInstance();
        TextureTest::SetUp();
        useCourseDevice(platform::DeviceProfile::Kind::Phone);
    }

    void TearDown() override {
        _world.reset();
        GlobalSettings::sharedInstance()->setIsOnIpad(false);
        VLDirector::purgeSharedDirector();
        _pool.drain();
        TextureTest::TearDown();
        VLDirector::setDefaultDirector(nullptr);
    }

    static VLDirector* director() { return VLDirector::sharedDirector(); }

    // The screen, content scale and tablet flag of the device.
    static void useCourseDevice(platform::DeviceProfile::Kind kind) {
        const auto profile = platform::DeviceProfile::forKind(kind);
        platform::DeviceProfile::setCurrent(profile);
        VLDirector* d = director();
        d->setContentScaleFactor(1);
        d->reshapeProjection(
            {static_cast<float>(profile.widthPoints), static_cast<float>(profile.heightPoints)});
        d->setContentScaleFactor(profile.screenScale);
        d->setProjection(VLDirector::Projection2D);
        GlobalSettings::sharedInstance()->setIsOnIpad(profile.idiom == platform::DeviceProfile::Idiom::Pad);
    }

    b2World* world() {
        if (!_world)
            _world = std::make_unique<b2World>(b2Vec2(0, 0));
        return _world.get();
    }

    RefPtr<Terrain> terrainFor(int type) {
        Terrain* terrain = Terrain::terrainWithWorld(world(), Track::trackWithName(type), nullptr);
        EXPECT_NE(terrain, nullptr) << "track " << type;
        return terrain;
    }

    std::unique_ptr<b2World> _world;
};
