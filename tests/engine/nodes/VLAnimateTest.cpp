/*
 * Plays animations on a sprite by calling the action directly and asks the sprite which frame it
 * shows. The value passed to update is a fraction of the whole duration from 0 to 1, not seconds.
 * The frames are cut from one texture and the sprite starts on another frame covering the whole
 * strip, so an untouched or restored sprite cannot be mistaken for one in mid-animation.
 */
#include "engine/nodes/VLAnimate.h"

#include "engine/nodes/VLAnimationCache.h"

#include "SpriteTestSupport.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/core/NotificationCenter.h"

namespace {

class VLAnimateTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        _texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("strip.png", 16, 4));
        ASSERT_NE(_texture, nullptr);
        // Four 4 x 4 frames side by side, told apart by their x.
        for (int i = 0; i < 4; ++i)
            _frames.push_back(VLSpriteFrame::frameWithTexture(_texture, CGRect{{4.0f * i, 0}, {4, 4}}));
        _original = VLSpriteFrame::frameWithTexture(_texture, CGRect{{0, 0}, {16, 4}});
        _sprite = VLSprite::spriteWithSpriteFrame(_original.get());
    }

    void TearDown() override {
        // The references go before the base teardown, which empties the caches ahead of the leak
        // count.
        _sprite.reset();
        _original.reset();
        _frames.clear();
        SpriteTest::TearDown();
    }

    // The order lists indexes into _frames and the delay is seconds per frame, so four frames at
    // 0.25 last one second.
    VLAnimation* animation(std::initializer_list<int> order, float delay) {
        std::vector<VLSpriteFrame*> frames;
        for (int i : order)
            frames.push_back(_frames[i].get());
        return VLAnimation::animationWithSpriteFrames(frames, delay);
    }

    // Gives the index of the frame on show, or -1 when the sprite shows none of the four, such as
    // the original.
    int shownFrame() const {
        for (std::size_t i = 0; i < _frames.size(); ++i)
            if (_sprite->isFrameDisplayed(_frames[i].get()))
                return int(i);
        return -1;
    }

    VLTexture2D* _texture = nullptr;
    std::vector<RefPtr<VLSpriteFrame>> _frames;
    RefPtr<VLSpriteFrame> _original;
    RefPtr<VLSprite> _sprite;
};

TEST_F(VLAnimateTest, FramesSplitTheDurationEvenly) {
    VLAnimate* animate = VLAnimate::actionWithAnimation(animation({0, 1, 2, 3}, 0.25f));
    EXPECT_FLOAT_EQ(animate->duration(), 1);
    animate->startWithTarget(_sprite.get());
    // Each frame holds a quarter of the range and a boundary belongs to the frame that starts
    // there: 0.2499 still shows 0, 0.25 shows 1. At t = 1 the last frame stays.
    const struct {
        float t;
        int frame;
    } cases[] = {{0, 0}, {0.2499f, 0}, {0.25f, 1}, {0.4999f, 1}, {0.5f, 2}, {0.7499f, 2}, {0.75f, 3}, {1, 3}};
    for (const auto& c : cases) {
        animate->update(c.t);
        EXPECT_EQ(shownFrame(), c.frame) << "t = " << c.t;
    }
}

TEST_F(VLAnimateTest, TheOriginalFrameComesBackAlsoAfterAnEarlyStop) {
    VLAnimation* anim = animation({0, 1, 2, 3}, 0.25f);
    anim->setRestoreOriginalFrame(true);
    VLAnimate* animate = VLAnimate::actionWithAnimation(anim);
    animate->startWithTarget(_sprite.get());
    animate->update(0.5f);
    ASSERT_EQ(shownFrame(), 2);
    // Stopped half way, so the original has to come back from stop itself and not from reaching
    // the end.
    animate->stop();
    EXPECT_TRUE(_sprite->isFrameDisplayed(_original.get()));
}

TEST_F(VLAnimateTest, AnEmptyAnimateTakesTheDurationOfTheAnimationItIsGiven) {
    VLAnimate* animate = VLAnimate::actionWithDuration(0);
    animate->startWithTarget(_sprite.get());
    animate->update(0.5f); // nothing to show yet
    EXPECT_TRUE(_sprite->isFrameDisplayed(_original.get()));
    VLAnimation* anim = animation({0, 1, 2}, 0.1f);
    anim->setLoops(2);
    animate->QVsetAnimation(anim);
    // Three frames of 0.1 s, two loops: 0.6 s.
    EXPECT_FLOAT_EQ(animate->duration(), 0.6f);
    animate->update(0.5f);
    // Half of the range lies between one third and two thirds, the middle frame's share when the
    // three frames are spread once over it.
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(VLAnimateTest, AnAnimationWithoutFramesShowsNothing) {
    VLAnimate* animate = VLAnimate::actionWithAnimation(VLAnimation::animation());
    animate->startWithTarget(_sprite.get());
    animate->update(0);
    // Both ends of the range are tried, as neither a first nor a last frame exists to be picked.
    animate->update(1);
    EXPECT_TRUE(_sprite->isFrameDisplayed(_original.get()));
}

TEST_F(VLAnimateTest, TheReversePlaysBackwardsWithTheSameTiming) {
    VLAnimation* anim = animation({0, 1, 2}, 0.1f);
    anim->setLoops(2);
    VLAnimate* reverse = VLAnimate::actionWithAnimation(anim)->reverse();
    EXPECT_FLOAT_EQ(reverse->duration(), 0.6f);
    EXPECT_EQ(reverse->animation()->loops(), 2u);
    reverse->startWithTarget(_sprite.get());
    std::vector<int> shown;
    // One value from each third of the range; the frames now run 2, 1, 0, so 0.4, just past one
    // third, shows 1.
    for (float t : {0.0f, 0.4f, 0.9f}) {
        reverse->update(t);
        shown.push_back(shownFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0}));
}

TEST_F(VLAnimateTest, AFrameIsSetOnceAndAnnouncedWithItsUserInfo) {
    VLAnimation* anim = animation({0, 1}, 0.5f);
    // Only the second frame carries user info, so only showing that one can raise the count.
    anim->frames()[1]->setUserInfo(platform::PropertyValue::Dictionary{{"beat", 1}});
    int announced = 0;
    auto subscription = platform::NotificationCenter::defaultCenter().observe(
        VLAnimate::kFrameDisplayedNotification, [&](const platform::Notification&) { ++announced; },
        _sprite.get());
    VLAnimate* animate = VLAnimate::actionWithAnimation(anim);
    animate->startWithTarget(_sprite.get());
    // 0.6 is past the boundary at 0.5, so the second frame is set here, and 0.7 still falls on it.
    animate->update(0.6f);
    animate->update(0.6f);
    animate->update(0.7f);
    EXPECT_EQ(announced, 1) << "the same frame again is not set (or announced) again";
    // Goes back to the first frame, which is a real change of frame but has nothing to announce.
    animate->update(0.1f);
    EXPECT_EQ(announced, 1) << "a frame without user info is not announced";
}

} // namespace

namespace {

TEST_F(VLAnimateTest, ASpriteShowsAFrameOfANamedAnimationOnlyWhenThereIsOne) {
    VLAnimationCache::sharedAnimationCache()->addAnimation(animation({2, 3}, 0.1f), "pair");
    // The index counts within the named animation, so 1 in {2, 3} is frame 3.
    _sprite->setDisplayFrameWithAnimationName("pair", 1);
    EXPECT_EQ(shownFrame(), 3);
    // Index 2 is the first one past the end of two frames; like the unknown name below, it must
    // leave the shown frame as it is.
    _sprite->setDisplayFrameWithAnimationName("pair", 2); // beyond the frames
    _sprite->setDisplayFrameWithAnimationName("nothing", 0);
    EXPECT_EQ(shownFrame(), 3);
}

} // namespace
