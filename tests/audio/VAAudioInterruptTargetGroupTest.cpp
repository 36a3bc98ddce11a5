/*
 * Checks how a group spreads mute and enabled to its members: on a change of its own switch, on
 * joining, and no longer after removal. Two sources without a loaded file serve as members, since
 * only their switches are read.
 */
#include "AudioTest.h"

#include "audio/VAAudioInterruptTargetGroup.h"
#include "audio/VALongAudioSource.h"

namespace {

using VAAudioInterruptTargetGroupTest = AudioTest;

TEST_F(VAAudioInterruptTargetGroupTest, PassesItsSwitchesToEveryMember) {
    RefPtr<VAAudioInterruptTargetGroup> group = RefPtr<VAAudioInterruptTargetGroup>::make();
    RefPtr<VALongAudioSource> first = RefPtr<VALongAudioSource>::make();
    RefPtr<VALongAudioSource> second = RefPtr<VALongAudioSource>::make();
    group->addAudioInterruptTarget(first.get());
    group->setMute(true);
    EXPECT_TRUE(first->mute());

    group->addAudioInterruptTarget(second.get());
    EXPECT_TRUE(second->mute()) << "a member added to a muted group is muted at once";

    // The group only passes on changes of its own switches.
    second->setMute(false);
    // The group is muted already, so this is no change and the second source keeps its own
    // setting.
    group->setMute(true);
    EXPECT_FALSE(second->mute());

    group->removeAudioInterruptTarget(first.get());
    group->setEnabled(false);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(group->count(), 1u);
}

} // namespace
