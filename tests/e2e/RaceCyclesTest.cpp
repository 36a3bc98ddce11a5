// Twenty rounds of title menu -> race -> title menu leave the game where the first round left it: the live
// objects, the textures and the control profiles.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "app/shell/RootViewController.h"
#include "engine/core/textures/VLTextureCache.h"
#include "menus/front/DebugLayer.h"

namespace {

class RaceCyclesTest : public PlayedGame {
protected:
    struct Census {
        long objects = 0;
        std::size_t textures = 0;
        bool currentProfile = false;
        bool lastProfile = false;
    };
    static Census census() {
        const RootViewController* root = AppDelegate::getViewController();
        return {Ref::liveObjectCount(), VLTextureCache::sharedTextureCache()->count(),
                root && root->currentControlProfile(), root && root->lastControlProfile()};
    }

    // From the training screen of the title menu: Start, a second of the race, the pause menu's Main Menu,
    // and the title menu again, which reopens the training screen.
    void cycle() {
        ASSERT_TRUE(clickTo(850, 580, "race"));
        press(SDLK_ESCAPE, 1);
        ASSERT_TRUE(waitFor("pause", 30));
        ASSERT_TRUE(clickTo(480, 420, "training 1"));
        frames(30);
    }
};

TEST_F(RaceCyclesTest, TwentyRacesFromTheTitleLeaveNothingBehind) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    ASSERT_TRUE(clickTo(820, 320, "career"));
    ASSERT_TRUE(clickTo(820, 560, "training 1"));
    cycle();
    const Census first = census();
    EXPECT_TRUE(first.currentProfile) << "the training screen takes the controller";
    for (int round = 2; round <= 20 && !HasFatalFailure(); ++round)
        cycle();
    const Census last = census();
    EXPECT_EQ(last.objects, first.objects);
    EXPECT_EQ(last.textures, first.textures);
    EXPECT_EQ(last.currentProfile, first.currentProfile);
    EXPECT_EQ(last.lastProfile, first.lastProfile);
}

} // namespace
