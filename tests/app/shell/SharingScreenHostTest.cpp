#include "LaunchedGame.h"

#include "app/shell/RootViewController.h"
#include "sharing/SHR.h"
#include "sharing/SHRNavigationController.h"

namespace {

using SharingScreenHostTest = LaunchedGame;

// The kit's screens are the root view controller's modal screen: the director is not the visible view
// controller while one is up, so the lifecycle's handlers stand aside, and it comes back once it has gone.
TEST_F(SharingScreenHostTest, TheKitsScreensAreTheRootsModalScreen) {
    for (int i = 0; i < 10 && !SHRConfiguration::isConfigured(); ++i)
        frames(1);
    ASSERT_TRUE(SHRConfiguration::isConfigured()) << "the loading screen configures the kit";
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    SHR* shr = SHR::currentHelper();
    ASSERT_NE(shr->screenHost(), nullptr);

    RefPtr<SHRViewController> screen = RefPtr<SHRViewController>::make();
    shr->showViewController(screen.get());
    ASSERT_NE(shr->currentView(), nullptr);
    EXPECT_EQ(root->visibleViewController(), shr->currentView());
    EXPECT_EQ(shr->currentView()->navigationController()->topViewController(), screen.get());
    EXPECT_FALSE(root->isDirectorVisible());

    shr->hideCurrentViewController();
    EXPECT_TRUE(root->isDirectorVisible());
    // The host's completion, then the presenter's own step after it.
    platform::DispatchQueue::main().drain();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(shr->currentView(), nullptr);
    EXPECT_FALSE(shr->isDismissingView());
}

} // namespace
