#include "race/session/LightStartLayer.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/Random.h"
#include "race/course/CourseTestSupport.h"

namespace {

using LightStartLayerTest = CourseTest;

// The lights show all off, change three times (the last green) after the waits that their one random draw
// sets, and answer when green comes; stopping them early shows green at once.
TEST_F(LightStartLayerTest, SequenceEndsGreenAtTheTimeItAnswers) {
    EXPECT_FLOAT_EQ(LightStartLayer::delayForDraw(0), 0);
    EXPECT_FLOAT_EQ(LightStartLayer::delayForDraw(299), 0.598f);
    EXPECT_FLOAT_EQ(LightStartLayer::delayForDraw(300), 0);

    RefPtr<LightStartLayer> lights = LightStartLayer::node();
    ASSERT_TRUE(lights);
    EXPECT_EQ(lights->shownFrame(), "lights_1.png");
    EXPECT_GT(lights->contentSize().width, 0) << "the sheet holds the lamps";
    lights->onEnter();
    platform::Random::srand(3);
    const float green = lights->startAnim();
    EXPECT_GE(green, 1.0f);
    EXPECT_LE(green, 2.7941f);
    VLDirector* director = VLDirector::sharedDirector();
    float t = 0;
    for (; t < green - 0.05f; t += 1.0f / 60)
        director->scheduler()->update(1.0f / 60);
    EXPECT_NE(lights->shownFrame(), "lights_4.png") << "not green before its time";
    for (int i = 0; i < 6; ++i)
        director->scheduler()->update(1.0f / 60);
    EXPECT_EQ(lights->shownFrame(), "lights_4.png");

    RefPtr<LightStartLayer> early = LightStartLayer::node();
    ASSERT_TRUE(early);
    early->onEnter();
    early->startAnim();
    director->scheduler()->update(0.1f);
    early->stopAnim();
    EXPECT_EQ(early->shownFrame(), "lights_4.png");
    lights->onExit();
    early->onExit();
    lights->cleanup();
    early->cleanup();
}

} // namespace
