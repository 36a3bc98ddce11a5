/*
 * Checks how a gain, pan or volume is moved over time, from the curve up to the running action. An
 * interpolator turns progress from 0 to 1 into a value, a modifier writes that value to its
 * target, and an action calls the modifier as the director's action manager is stepped. The
 * fixture works on the audio manager's shared engine, because the engine and music fades are
 * started without naming a target. Time moves only through run, so the results do not depend on
 * the clock.
 */
#include "AudioTest.h"

#include "audio/VAFloatInterpolator.h"
#include "audio/VALongAudioSource.h"
#include "audio/VAPcmData.h"
#include "audio/VASoundEngineFader.h"
#include "audio/VASoundSource.h"
#include "audio/VASoundSourceFader.h"
#include "audio/VASoundSourcePanner.h"
#include "audio/VAXPropertyModifierAction.h"
#include "engine/core/time/VLActionManager.h"

#include <cmath>

namespace {

TEST(VAFloatInterpolatorTest, Curves) {
    struct Case {
        int type;
        float start, end, t, expected;
    };
    // The S-curve agrees with 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. The
    // exponential curves are not mirror images, as the rising one is lowered by 0.001 and gives
    // exactly 0 at the start. Type 3 is not a known curve and gives 0.
    const Case cases[] = {
        {VAFloatInterpolator::Linear, 1, 0, 0.25f, 0.75f},
        {VAFloatInterpolator::SCurve, 1, 0, 0.5f, 0.5f},
        {VAFloatInterpolator::SCurve, 0, 1, 0.25f, 0.15625f},
        {VAFloatInterpolator::Exponential, 0, 1, 0, 0},
        {VAFloatInterpolator::Exponential, 0, 1, 0.5f, std::pow(2.0f, -5.0f) - 0.001f},
        {VAFloatInterpolator::Exponential, 1, 0, 0.5f, std::pow(2.0f, -5.0f)},
        {3, 0.2f, 0.9f, 0.5f, 0},
        {3, 0.2f, 0.9f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VAFloatInterpolator(c.type, c.start, c.end).interpolate(c.t), c.expected, 1e-6)
            << "type " << c.type << " t " << c.t;
    // From t = 1 on, the end value comes back exactly, even for the unknown type. A late last step
    // therefore cannot overshoot.
    for (int type : {0, 1, 2, 3}) {
        EXPECT_EQ(VAFloatInterpolator(type, 0.3f, 0.7f).interpolate(1.0f), 0.7f) << "type " << type;
        EXPECT_EQ(VAFloatInterpolator(type, 0.3f, 0.7f).interpolate(1.5f), 0.7f) << "type " << type;
    }
}

class VAPropertyModifierTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine = VAAudioManager::sharedManager()->soundEngine();
        ASSERT_TRUE(engine->functioning());
        // 8820 bytes of 16-bit mono are 4410 samples, a tenth of a second at 44100 Hz.
        const VAPcmData tone{std::vector<std::uint8_t>(8820, 0x40), VAPcmData::FormatMono16, 44100};
        ASSERT_TRUE(engine->loadBufferFromData(24, &tone));
        crowd = engine->soundSourceForSound(24, 0);
        ASSERT_TRUE(crowd);
        // So short a tone would soon end by itself; looping makes sure that a stop seen in a test
        // was caused by a modifier.
        crowd->setLooping(true);
        ASSERT_TRUE(crowd->play());
    }
    void TearDown() override {
        crowd.reset();
        AudioTest::TearDown();
    }
    // Steps the director's actions for `seconds` at 60 frames a second.
    void run(float seconds) {
        // Rounded, because a product just below a whole number would lose a frame in the cast. 0.6
        // seconds are 36 steps.
        for (int frame = 0; frame < static_cast<int>(std::lround(seconds * 60)); ++frame)
            director()->actionManager()->update(1.0f / 60);
    }
    VASoundEngine* engine = nullptr;
    RefPtr<VASoundSource> crowd;
};

TEST_F(VAPropertyModifierTest, ModifiersSetTheirPropertyAndStopOnlyWhenAsked) {
    RefPtr<VASoundSourcePanner> panner = RefPtr<VASoundSourcePanner>::make(crowd.get(), 0, -1.0f, 1.0f);
    // A quarter of the way from -1 to 1 is -1 + 0.25 * 2 = -0.5.
    panner->modify(0.25f);
    EXPECT_FLOAT_EQ(crowd->pan(), -0.5f);
    panner->modify(1.0f);
    EXPECT_EQ(crowd->pan(), 1.0f);
    EXPECT_TRUE(crowd->isPlaying());

    RefPtr<VASoundSourceFader> fader = RefPtr<VASoundSourceFader>::make(crowd.get(), 0, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    // The end given to the constructor can still be changed. The fade then finishes at 0.2, and
    // the stop follows from reaching the end, not from silence.
    fader->setEndValue(0.2f);
    EXPECT_EQ(fader->interpolator()->end(), 0.2f);
    fader->modify(0.5f);
    EXPECT_TRUE(crowd->isPlaying());
    fader->modify(1.0f);
    EXPECT_EQ(crowd->gain(), 0.2f);
    EXPECT_FALSE(crowd->isPlaying());
}

TEST_F(VAPropertyModifierTest, ACrowdFadeEndsSilentAndStopped) {
    // No start value is passed: the fade begins at the gain its target has now, which is 1.
    VAXPropertyModifierAction* fade = VAXPropertyModifierAction::fadeSoundEffect(
        1.2f, 0.0f, VAFloatInterpolator::Linear, true, crowd.get());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->modifier()->startValue(), 1.0f);
    // 36 of 72 steps, so half the gain is left. One step changes it by about 0.014, and the
    // tolerance allows for two.
    run(0.6f);
    EXPECT_NEAR(crowd->gain(), 0.5f, 0.03f);
    EXPECT_TRUE(crowd->isPlaying());
    // Brings the total to 78 steps, six more than the fade needs.
    run(0.7f);
    EXPECT_EQ(crowd->gain(), 0.0f);
    EXPECT_FALSE(crowd->isPlaying());
    EXPECT_EQ(director()->actionManager()->numberOfRunningActionsInTarget(crowd.get()), 0u);
}

TEST_F(VAPropertyModifierTest, AFadeGivesWayToAnOutsideChange) {
    VAXPropertyModifierAction::fadeSoundEffect(1.0f, 0.0f, VAFloatInterpolator::Linear, true, crowd.get());
    run(0.25f);
    ASSERT_EQ(director()->actionManager()->numberOfRunningActionsInTarget(crowd.get()), 1u);
    // A quarter of the way through, the fade's own value is near 0.75. The next step meets a gain
    // the fade did not set and gives up.
    crowd->setGain(0.9f);
    run(1.0f / 60);
    EXPECT_EQ(director()->actionManager()->numberOfRunningActionsInTarget(crowd.get()), 0u);
    // Runs past the time the fade would have ended, to show that nothing writes the gain any more.
    run(1.0f);
    EXPECT_EQ(crowd->gain(), 0.9f);
    EXPECT_TRUE(crowd->isPlaying()) << "an abandoned fade does not stop its target";
}

TEST_F(VAPropertyModifierTest, EngineAndMusicFadesRunTheSameWay) {
    engine->setMasterGain(0.8f);
    VAXPropertyModifierAction::fadeSoundEffects(0.5f, 0.2f, VAFloatInterpolator::SCurve, false);
    VALongAudioSource* music = VAAudioManager::sharedManager()->backgroundMusic();
    music->setVolume(0.0f);
    VAXPropertyModifierAction::fadeBackgroundMusic(0.5f, 1.0f, VAFloatInterpolator::Exponential, true);
    // 36 steps for fades of 30. The exponential curve only nears 0.999 before its end, so an exact
    // volume of 1 shows that the end value itself was written.
    run(0.6f);
    EXPECT_EQ(engine->masterGain(), 0.2f);
    EXPECT_TRUE(crowd->isPlaying()) << "the engine fade was not asked to stop";
    EXPECT_EQ(music->volume(), 1.0f);
}

TEST_F(VAPropertyModifierTest, CopiesShareTheModifier) {
    RefPtr<VASoundEngineFader> fader = RefPtr<VASoundEngineFader>::make(engine, 0, 1.0f, 0.0f);
    RefPtr<VAXPropertyModifierAction> action =
        VAXPropertyModifierAction::actionWithDuration(2.0f, fader.get());
    RefPtr<VLAction> copy = action->copy();
    auto* copied = static_cast<VAXPropertyModifierAction*>(copy.get());
    // The same object, not an equal one: a copied action drives the original's fader and target.
    EXPECT_EQ(copied->modifier(), fader.get());
    EXPECT_EQ(copied->duration(), 2.0f);
}

} // namespace
